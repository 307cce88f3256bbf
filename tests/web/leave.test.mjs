// The browser's own "leave this page?" prompt: a reload or a closed tab during
// a run (an answer accepted or a box ticked) is held by it, stays where it was
// when the student stays, and goes when confirmed; with no run under way (a
// fresh question 1, the results shown) there is no prompt at all. Every case
// starts with a key or a click: Chromium asks only on a page the user has
// touched, so a case without one could not fail.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBank } from './bank.mjs';
import { browsers, launch, newPage, open, snapshot, click, finishQuiz, waitState, pressAltV } from './browser.mjs';

const bank = loadBank();
const wait = Number(process.env.HQ_WAIT_MS || 30000);

async function answer(page, k, next) {
  await page.keyboard.press(`Digit${k}`);
  await page.keyboard.press('Enter');
  await page.waitForFunction((c) => document.getElementById('GroupBox1Caption').textContent.trim() === c,
    { polling: 'raf' }, `Вопрос №${next}`);
}

// Where the student is when the page is reloaded or closed, and whether a run
// is under way there.
const situations = [
  { name: 'question 1, only the question clicked', held: false, leave: ['reload', 'close'],
    reach: (page) => click(page, 'Memo1') },
  { name: 'question 1, a box ticked and unticked', held: false, leave: ['reload'],
    reach: async (page) => { await page.keyboard.press('Digit1'); await page.keyboard.press('Digit1'); } },
  { name: 'question 1 after the empty answer\'s warning', held: false, leave: ['close'],
    reach: async (page) => {
      await page.keyboard.press('Enter');
      await waitState(page, 'warning');
      await page.keyboard.press('Escape');
      await waitState(page, 'question');
    } },
  { name: 'question 1, a box ticked by key', held: true, leave: ['reload'],
    reach: (page) => page.keyboard.press('Digit2') },
  { name: 'question 1, a box ticked by mouse', held: true, leave: ['close'],
    reach: (page) => click(page, 'CheckBox1') },
  { name: 'question 2, one answer accepted, nothing ticked', held: true, leave: ['reload', 'close'],
    reach: (page) => answer(page, 1, 2) },
  { name: 'the empty answer\'s warning on question 3', held: true, leave: ['reload'],
    reach: async (page) => {
      await answer(page, 1, 2);
      await answer(page, 2, 3);
      await page.keyboard.press('Enter');
      await waitState(page, 'warning');
    } },
  { name: 'question 1 after «Выход» part-way', held: false, leave: ['reload'],
    reach: async (page) => {
      await answer(page, 1, 2);
      await page.keyboard.press('Digit1');
      await pressAltV(page);
      await page.waitForFunction(() => document.getElementById('GroupBox1Caption').textContent.trim() === 'Вопрос №1'
        && !document.getElementById('CheckBox1').checked, { polling: 'raf' });
    } },
  { name: 'the score box after question 50', held: false, leave: ['reload'],
    reach: (page) => finishQuiz(page) },
  { name: 'the results window', held: false, leave: ['close'],
    reach: async (page) => {
      await finishQuiz(page);
      await page.keyboard.press('Enter');
      await waitState(page, 'results');
    } },
  { name: 'question 1 after the results window', held: false, leave: ['reload'],
    reach: async (page) => {
      await finishQuiz(page);
      await page.keyboard.press('Enter');
      await waitState(page, 'results');
      await page.keyboard.press('Escape');
      await waitState(page, 'question');
    } },
];

// The prompts the page raises, each answered by the next of `answers`
// (true: leave, false: stay); a prompt with no answer left is accepted, so that
// a wrong one fails an assertion, not a timeout.
function watchPrompts(page) {
  const seen = [];
  const waiting = [];
  const answers = [];
  page.on('dialog', async (dialog) => {
    const leave = answers.length ? answers.shift() : true;
    seen.push(dialog.type());
    await (leave ? dialog.accept() : dialog.dismiss());
    const w = waiting.shift();
    if (w) w();
  });
  return {
    seen,
    // Answers the next prompt with `leave` and resolves once it is answered.
    next(leave) {
      answers.push(leave);
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no prompt within ${wait} ms`)), wait);
        waiting.push(() => { clearTimeout(timer); resolve(); });
      });
    },
  };
}

// Starts leaving the page, not waiting for it to be gone: a held reload or
// close ends only when the prompt is answered.
function startLeaving(page, how) {
  if (how === 'close') return page.close({ runBeforeUnload: true }).catch(() => {});
  // A reload held and then kept ends in a navigation timeout: of no interest.
  return page.reload({ waitUntil: 'load' }).catch(() => {});
}

const marked = () => { window.__hqBeforeLeave = true; };

// The page gone: closed, or reloaded into a new document at a fresh question 1.
async function gone(page, how) {
  if (how === 'close') {
    if (!page.isClosed()) await new Promise((resolve) => page.once('close', resolve));
    return;
  }
  await page.waitForFunction(() => !window.__hqBeforeLeave && document.documentElement.dataset.hqState === 'question',
    { polling: 50 });
  // Nothing of the run left over, Firefox's restored form fields included.
  const snap = await snapshot(page);
  assert.equal(snap.caption, 'Вопрос №1');
  assert.equal(snap.memo, bank[0].question);
  assert.deepEqual(snap.options.map((o) => o.checked), [false, false, false, false, false]);
}

for (const browserName of browsers) {
  test(`${browserName}: a reload or a close is held by the browser's prompt during a run, and only then`, async (t) => {
    const browser = await launch(browserName);
    try {
      for (const s of situations) {
        for (const how of s.leave) {
          await t.test(`${s.name}: ${how}`, async () => {
            const page = await newPage(browser);
            try {
              const prompts = watchPrompts(page);
              await open(page);
              await s.reach(page);
              await page.evaluate(marked);
              const before = await snapshot(page);
              if (s.held) {
                // Kept: still here, as it was.
                const stayed = prompts.next(false);
                startLeaving(page, how);
                await stayed;
                assert.equal(page.isClosed(), false);
                assert.equal(await page.evaluate(() => window.__hqBeforeLeave), true, 'the same document');
                assert.deepEqual(await snapshot(page), before);
                // Confirmed: gone.
                const left = prompts.next(true);
                startLeaving(page, how);
                await left;
                await gone(page, how);
                assert.deepEqual(prompts.seen, ['beforeunload', 'beforeunload']);
              } else {
                startLeaving(page, how);
                await gone(page, how);
                assert.deepEqual(prompts.seen, [], 'no prompt');
              }
            } finally {
              if (!page.isClosed()) await page.close();
            }
          });
        }
      }
    } finally {
      await browser.close();
    }
  });
}
