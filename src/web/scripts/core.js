// The quiz core, compiled to WebAssembly (the script before this one defines
// createQuizCore). Everything the page knows of the bank and the rules comes
// through these bindings (src/web/bindings.cpp).
'use strict';

/**
 * @typedef {{ text: string, count: number, options: string[], right: boolean[] }} Bilet
 * @typedef {{
 *   LoadBank(): void,
 *   CurQuestion(): number,
 *   Question(n: number): Bilet | null,
 *   AcceptAnswer(ticks: boolean[]): boolean,
 *   ScoreText(): string,
 *   MissedLines(): string[],
 * }} QuizCore
 */

/** The bindings, once the module has started. @type {QuizCore} */
let Quiz;

/** @returns {Promise<QuizCore>} */
function startCore() {
  // @ts-ignore: defined by the emscripten module's script
  return createQuizCore().then(/** @param {QuizCore} core */ (core) => { Quiz = core; return core; });
}

const QuestionCount = 50;
