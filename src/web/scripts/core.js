// The quiz core, compiled to WebAssembly (the script before this one defines
// createQuizCore). Everything the page knows of the bank and the rules comes
// through these bindings (src/web/bindings.cpp).
'use strict';

/**
 * @typedef {{ text: string, count: number, options: string[] }} Bilet
 * @typedef {{ ticked: number[], right: number[], correct: boolean }} Answer
 * @typedef {{
 *   LoadBank(): void,
 *   CurQuestion(): number,
 *   Question(n: number): Bilet | null,
 *   Answered(n: number): Answer | null,
 *   AcceptAnswer(ticks: boolean[]): boolean,
 *   RestoreAnswers(masks: number[]): boolean,
 *   BankPrint(): string,
 *   CountScore(): { got: number, total: number },
 *   ScoreText(): string,
 *   MissedLines(): string[],
 * }} QuizCore
 */

/** The bindings, once the module has started. @type {QuizCore} */
let Quiz;

// Only the bindings are handed on: the module itself (its memory holds the
// key of every question) stays in this closure, and its factory is taken
// from the global scope, so that no script, nor the console, makes another.
/** @returns {Promise<QuizCore>} */
function startCore() {
  // @ts-ignore: defined by the emscripten module's script
  const create = createQuizCore;
  // @ts-ignore
  createQuizCore = undefined;
  return create().then(/** @param {QuizCore} core */ (core) => {
    const { LoadBank, CurQuestion, Question, Answered, AcceptAnswer, RestoreAnswers, BankPrint, CountScore, ScoreText, MissedLines } = core;
    Quiz = Object.freeze({ LoadBank, CurQuestion, Question, Answered, AcceptAnswer, RestoreAnswers, BankPrint, CountScore, ScoreText, MissedLines });
    return Quiz;
  });
}

const QuestionCount = 50;
