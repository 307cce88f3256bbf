// The whole quiz as a student takes it, once by the keys and once by the mouse,
// in each browser: the refused empty answer, 50 answers, the list and the score
// against the bank, and the page back at question 1 afterwards.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBank, QuizModel } from './bank.mjs';
import { browsers, launch, newPage, open, snapshot, click, expectedOptions, optionsView, pressKeypad, pressAltV } from './browser.mjs';

const bank = loadBank();

// Polls the page until what it shows satisfies `ok`, then returns it; a page
// that never gets there fails on the last snapshot taken.
async function until(page, ok, what) {
  const deadline = Date.now() + Number(process.env.HQ_WAIT_MS || 30000);
  let snap;
  do {
    snap = await snapshot(page);
    if (ok(snap)) return snap;
    await new Promise((r) => setTimeout(r, 20));
  } while (Date.now() < deadline);
  assert.fail(`${what}: the page shows ${JSON.stringify(snap, null, 1)}`);
}

function assertQuestion(snap, model, focus = 'Memo1') {
  const q = model.question;
  assert.equal(snap.state, 'question');
  assert.equal(snap.memo, q.question);
  assert.equal(snap.memoName, `Вопрос №${q.number}. ${q.question}`);
  assert.equal(snap.caption, `Вопрос №${q.number}`);
  assert.deepEqual(optionsView(snap), expectedOptions(q, model.ticks), `question ${q.number}`);
  assert.equal(snap.box, null);
  assert.equal(snap.form2, null);
  assert.equal(snap.pageInert, false);
  if (focus) assert.equal(snap.focus, focus, `focus at question ${q.number}`);
}

const atQuestion = (n) => (s) => s.state === 'question' && s.caption === `Вопрос №${n}`;

// How a student does each thing, by the keys or by the mouse. Ticking by keys
// alternates the main row and the keypad; by the mouse, the box and its label.
const ways = {
  keys: {
    async tick(page, k, i) { await (i % 2 ? pressKeypad(page, k) : page.keyboard.press(`Digit${k}`)); },
    async accept(page) { await page.keyboard.press('Enter'); },
    closeBox: [
      async (page) => page.keyboard.press('Enter'),
      async (page) => page.keyboard.press('Escape'),
    ],
    async closeResults(page) { await page.keyboard.press('Escape'); },
  },
  mouse: {
    async tick(page, k, i) { await click(page, i % 2 ? `CheckBoxLabel${k}` : `CheckBox${k}`); },
    async accept(page) { await click(page, 'Button2'); },
    closeBox: [async (page) => click(page, 'MessageDlgOK')],
    async closeResults(page) { await click(page, 'Form2Close'); },
  },
};

// Which options each run ticks for question n: right ones, wrong ones, several.
const patterns = {
  mixed: (q, n) => [q.right, [1], q.options.map((_, i) => i + 1), [q.count]][n % 4],
  others: (q, n) => [q.right, [2], [1, 2]][n % 3],
  right: (q) => q.right,
};

async function refusedAnswer(page, model, way, close) {
  await way.accept(page);
  const warn = await until(page, (s) => s.state === 'warning', 'the empty answer refused');
  assert.deepEqual(warn.box, { title: 'Warning', text: 'Ответ не выбран', modal: true });
  assert.ok(['MessageDlgOK', 'MessageDlg'].includes(warn.focus), `focus in the box, not on ${warn.focus}`);
  // The page under a modal box takes no key.
  await page.keyboard.press('Digit1');
  await close(page);
  const back = await until(page, (s) => s.state === 'question', 'the warning closed');
  assertQuestion(back, model);
}

async function answerAll(page, model, way, pattern) {
  for (let n = 1; n <= bank.length; ++n) {
    const q = model.question;
    assertQuestion(await until(page, atQuestion(n), `question ${n} drawn`), model);
    const ticks = pattern(q, n);
    // One tick put on and taken off again first, where there is a spare option.
    const spare = [1, 2, 3, 4, 5].find((k) => k <= q.count && !ticks.includes(k));
    let i = n;
    if (spare && n % 5 === 0) {
      await way.tick(page, spare, i++);
      await way.tick(page, spare, i++);
    }
    for (const k of ticks) {
      await way.tick(page, k, i++);
      model.toggle(k);
    }
    const ticked = await until(page, (s) => s.options.filter((o) => o.checked).length === ticks.length, `ticks at question ${n}`);
    assertQuestion(ticked, model, way === ways.keys ? `CheckBox${ticks[ticks.length - 1]}` : null);
    if (way === ways.keys && n % 7 === 0) {
      // Space on the focused box takes the last tick off and puts it back.
      await page.keyboard.press(' ');
      const off = await snapshot(page);
      assert.equal(off.options[ticks[ticks.length - 1] - 1].checked, false, `Space at question ${n}`);
      await page.keyboard.press(' ');
    }
    if (way === ways.keys && n % 10 === 3) {
      // Enter accepts from the question field too.
      await click(page, 'Memo1');
    }
    await way.accept(page);
    model.accept();
  }
}

async function wholeQuiz(browserName, wayName, runs) {
  const way = ways[wayName];
  const browser = await launch(browserName);
  try {
    const page = await newPage(browser);
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await open(page);
    const model = new QuizModel(bank);
    const first = await snapshot(page);
    assert.equal(first.title, 'Тестирование по дисциплине "История" №1');
    assertQuestion(first, model);

    if (wayName === 'keys') {
      // Digits with no option shown do nothing; 0 and 9 are no option at all.
      for (const key of ['Digit4', 'Digit5', 'Digit0', 'Digit9']) await page.keyboard.press(key);
      for (const k of [4, 5, 0, 9]) await pressKeypad(page, k);
      assertQuestion(await snapshot(page), model);
    }
    for (const close of way.closeBox) await refusedAnswer(page, model, way, close);

    for (const patternName of runs) {
      await answerAll(page, model, way, patterns[patternName]);
      const expected = model.results();
      const end = await until(page, (s) => s.state === 'score', `the score box after 50 answers (${patternName})`);
      assert.deepEqual(end.box, { title: 'Warning', text: expected.score, modal: true });
      assert.deepEqual(end.form2, {
        caption: 'Список неправильно отвеченных вопросов', list: expected.missed.join('\n'),
        status: 'Рекомендуем повторить теорию и пройти тест еще раз', closeName: 'Закрыть',
      });
      assert.equal(end.pageInert, true, 'the question page inert under the results');
      await way.closeBox[0](page);
      const results = await until(page, (s) => s.state === 'results', 'the score box closed');
      assert.equal(results.box, null);
      assert.ok(results.form2, 'the results window stays');
      assert.ok(['Form2', 'Form2Close', 'Form2Memo1'].includes(results.focus), `focus in the results window, not on ${results.focus}`);
      // The list opens at its first line, read from the top: the caret there
      // and the list scrolled to the top (a long one is the mixed run's).
      const list = await page.evaluate(() => {
        const l = /** @type {HTMLTextAreaElement} */ (document.getElementById('Form2Memo1'));
        return { focused: document.activeElement === l, caret: [l.selectionStart, l.selectionEnd], top: l.scrollTop, long: l.scrollHeight > l.clientHeight };
      });
      const { long, ...opening } = list;
      assert.deepEqual(opening, { focused: true, caret: [0, 0], top: 0 }, `the list as the score box closed (${patternName})`);
      if (patternName === 'mixed') assert.ok(long, 'the mixed run\'s list is longer than its window');
      await way.closeResults(page);
      model.restart();
      assertQuestion(await until(page, atQuestion(1), 'question 1 after the results window'), model);
    }

    // «Выход» part-way through: a fresh start, nothing of the answers kept.
    await way.tick(page, 2, 0);
    await way.accept(page);
    await way.tick(page, 1, 0);
    await until(page, (s) => s.caption === 'Вопрос №2' && s.options[0].checked, 'question 2 ticked');
    if (wayName === 'keys') await pressAltV(page);
    else await click(page, 'N2');
    assertQuestion(await until(page, (s) => atQuestion(1)(s) && !s.options.some((o) => o.checked), '«Выход»: question 1 again'), model);
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
}

for (const browserName of browsers) {
  test(`${browserName}: the whole quiz by keys, twice, then «Выход» by Alt+В`, () => wholeQuiz(browserName, 'keys', ['mixed', 'right']));
  test(`${browserName}: the whole quiz by mouse, then «Выход» clicked`, () => wholeQuiz(browserName, 'mouse', ['others']));
}
