#!/usr/bin/env node
// The quiz core in WebAssembly, exactly as the page holds it (the <script>
// that defines createQuizCore), run under node through the page's bindings,
// against the same core built natively (quiz-dump): the whole bank, and for a
// table of answer patterns what each answer returned, the current question
// after it, the score text and counts, each answered question's ticks, right
// options and verdict, and the missed lines, identical. The page's bindings give no right
// mark of a question not answered; the bank's right marks are read through
// the test's own module (quiz-core-keyed: the same bindings and one more).
//   node core-vs-native.js build-web/history-quiz.html path/to/quiz-dump path/to/quiz-core-keyed.js
'use strict';
const assert = require('assert');
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [pagePath, dumpPath, keyedPath] = process.argv.slice(2);
if (!pagePath || !dumpPath || !keyedPath) {
  console.error('usage: core-vs-native.js PAGE QUIZ_DUMP KEYED_CORE');
  process.exit(2);
}

// The native side's output, checked to be valid UTF-8 so that decoding it
// cannot hide a difference in bytes.
function native(...args) {
  const raw = execFileSync(dumpPath, args, { maxBuffer: 1 << 24 });
  const text = raw.toString('utf8');
  assert.ok(Buffer.from(text, 'utf8').equals(raw), `quiz-dump ${args[0]}: output is not valid UTF-8`);
  return JSON.parse(text);
}

function loadPageCore() {
  const page = fs.readFileSync(pagePath, 'utf8');
  const cores = [...page.matchAll(/<script>([\s\S]*?)<\/script>/g)].filter((m) => /^var createQuizCore\b/m.test(m[1]));
  assert.equal(cores.length, 1, `${pagePath}: the quiz core's script found ${cores.length} times, not once`);
  const m = cores[0];
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'hq-wasm-')), 'quiz-core.js');
  fs.writeFileSync(file, m[1]);
  try {
    return require(file)();
  } finally {
    fs.rmSync(path.dirname(file), { recursive: true, force: true });
  }
}

// The same shapes quiz-dump prints, read through the bindings: the texts
// from the page's module, the right marks from the test's own.
function wasmBank(core, keyed) {
  core.LoadBank();
  keyed.LoadBank();
  const bank = [];
  for (let n = 1; n <= 50; ++n) {
    const q = core.Question(n);
    bank.push({ text: q.text, count: q.count, options: q.options, right: keyed.RightMarks(n) });
  }
  return bank;
}

// What the page's module gives of a question: texts, and nothing of its key
// until it is answered.
function pageQuestionKeys(core) {
  core.LoadBank();
  return [...new Set(Array.from({ length: 50 }, (_, i) => Object.keys(core.Question(i + 1)).join()))];
}

// Questions not yet answered (from the current one on) for which the page's
// module gives an answer: the key of a question ahead.
function unansweredGiven(core) {
  const given = [];
  for (let n = Math.max(core.CurQuestion(), 1); n <= 51; ++n) if (core.Answered(n) !== null) given.push(n);
  return given;
}

function wasmRun(core, answers) {
  core.LoadBank();
  const accepted = [];
  const current = [];
  const ahead = unansweredGiven(core);
  for (const answer of answers) {
    accepted.push(core.AcceptAnswer([...answer].map((c) => c === '1')));
    current.push(core.CurQuestion());
    ahead.push(...unansweredGiven(core));
  }
  const answered = [];
  for (let n = 1; n < core.CurQuestion(); ++n) answered.push(core.Answered(n));
  return {
    run: {
      accepted, current, score: core.ScoreText(), counts: core.CountScore(), answered, missed: core.MissedLines(),
    },
    ahead,
  };
}

// Five ticks as quiz-dump takes them: "10100" ticks options 1 and 3.
const ticksOf = (options) => [1, 2, 3, 4, 5].map((k) => (options.includes(k) ? '1' : '0')).join('');
const NONE = '00000';

// Answer patterns, built from the native bank: per question a list of the
// options to tick (an empty list is a refused answer, and the same question
// then comes again: a pattern gives an answer for question n as a list of
// attempts).
function patterns(bank) {
  const numbers = (q, pick) => q.right.map((r, i) => (pick(r, i) ? i + 1 : 0)).filter(Boolean);
  const right = (q) => numbers(q, (r) => r);
  const wrong = (q) => numbers(q, (r) => !r);
  const all = (q) => numbers(q, () => true);
  const each = (f) => bank.map((q, i) => [f(q, i + 1)]);
  const table = {
    'all right': each(right),
    'all boxes': each(all),
    'none right': each(wrong),
    'first option only': each(() => [1]),
    'last option only': each((q) => [q.count]),
    'all five boxes, hidden ones too': each(() => [1, 2, 3, 4, 5]),
    'refused, then right': bank.map((q) => [[], right(q)]),
    'refused twice, then the first': bank.map(() => [[], [], [1]]),
    'odd right, even first': each((q, n) => (n % 2 ? right(q) : [1])),
    'question 4 with option 2 too': each((q, n) => (n === 4 ? [...right(q), 2].sort() : right(q))),
    'question 4 with option 2 only': each((q, n) => (n === 4 ? [2] : right(q))),
    'question 19 missing slot 4': each((q, n) => (n === 19 ? all(q).filter((k) => k !== 4) : right(q))),
    'right but one option of the five-option questions': each((q) => (q.count === 5 ? right(q).slice(1).concat(wrong(q).slice(0, 1)) : right(q))),
  };
  // Every score from the first m questions right and the rest wrong, for a
  // spread of m: the percentage's rounding across the range.
  for (const m of [0, 1, 2, 3, 7, 13, 25, 33, 49, 50])
    table[`first ${m} right, the rest wrong`] = each((q, n) => (n <= m ? right(q) : wrong(q)));
  return Object.entries(table).map(([name, perQuestion]) => [
    name,
    perQuestion.flatMap((attempts) => attempts.map((options) => (options.length ? ticksOf(options) : NONE))),
  ]);
}

function firstDifference(a, b) {
  const la = JSON.stringify(a, null, 1).split('\n');
  const lb = JSON.stringify(b, null, 1).split('\n');
  for (let i = 0; i < Math.max(la.length, lb.length); ++i)
    if (la[i] !== lb[i]) return `line ${i + 1}: native ${la[i]} | wasm ${lb[i]}`;
  return 'none';
}

async function main() {
  const core = await loadPageCore();
  const keyed = await require(path.resolve(keyedPath))();
  let passed = 0;
  let failed = 0;
  const check = (name, expected, actual) => {
    // Strings compared as UTF-8 bytes, whole structures as their JSON text.
    if (JSON.stringify(expected) === JSON.stringify(actual)) {
      ++passed;
      console.log(`ok: ${name}`);
    } else {
      ++failed;
      console.log(`FAILED: ${name}: first difference at ${firstDifference(expected, actual)}`);
    }
  };

  const bank = native('bank');
  assert.strictEqual(bank.length, 50);
  check('the bank: every question, option, right mark and option count', bank, wasmBank(core, keyed));
  check('the page\'s module gives a question\'s text, count and options only', ['text,count,options'], pageQuestionKeys(core));

  for (const [name, answers] of patterns(bank)) {
    const expected = native('run', ...answers);
    assert.strictEqual(expected.current[expected.current.length - 1], 51, `${name}: the run does not reach the end`);
    const { run, ahead } = wasmRun(core, answers);
    check(`run "${name}": ${expected.score.replace('\r', '\\r')}, ${expected.missed.length} missed`, expected, run);
    check(`run "${name}": no answer given for a question ahead`, [], ahead);
  }
  // The runs above followed one another in one module, as the page's
  // restarts do; one more run from a fresh module must agree too.
  const [name, answers] = patterns(bank)[0];
  check(`run "${name}" in a fresh module`, native('run', ...answers), wasmRun(await loadPageCore(), answers).run);

  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
