// The whole quiz as a student takes it, once by the keys and once by the mouse,
// in each browser: the refused empty answer, 50 answers, the list and the score
// against the bank, and the page back at question 1 afterwards; on the way,
// Tab round each window and clicks beside the controls.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBank, QuizModel } from './bank.mjs';
import { browsers, launch, newPage, open, snapshot, click, expectedOptions, optionsView, pressKeypad, pressAltV, waitFocus } from './browser.mjs';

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

// Tab and Shift+Tab go round the controls of the window on top (`stops`, in
// Tab order): past the last back to the first, past the first to the last,
// never out of the page. Each is pressed once more than there are stops.
async function tabRound(page, stops, what) {
  for (const back of [false, true]) {
    let at = (await snapshot(page)).focus;
    for (let i = 0; i <= stops.length; ++i) {
      const k = stops.indexOf(at);
      const step = back ? stops.length - 1 : 1;
      const next = k < 0 ? stops[back ? stops.length - 1 : 0] : stops[(k + step) % stops.length];
      const from = at;
      if (back) await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      if (back) await page.keyboard.up('Shift');
      at = await waitFocus(page, next);
      assert.equal(at, next, `${what}: ${back ? 'Shift+Tab' : 'Tab'} from ${from}`);
    }
  }
}

const questionStops = (q) => ['N2', 'Memo1', ...q.options.map((_, i) => `CheckBox${i + 1}`), 'Button2'];

// Where a click meets no control: the page's background beside «Принять
// ответ», or with a window open the backdrop beside it; the results window's
// caption; the box's caption bar beside its title.
const asides = {
  'the background': `(() => {
    const top = [...document.querySelectorAll('dialog')].reverse().find((d) => d.open);
    if (top) {
      const r = top.getBoundingClientRect();
      return { x: r.left / 2, y: r.top + r.height / 2 };
    }
    const b = document.getElementById('Button2');
    b.scrollIntoView({ block: 'nearest', behavior: 'instant' });
    const r = b.getBoundingClientRect();
    return { x: (r.right + document.documentElement.clientWidth) / 2, y: r.top + r.height / 2 };
  })()`,
  'the results window\'s caption': `(() => {
    const r = document.getElementById('Form2Caption').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  })()`,
  'the box\'s caption': `(() => {
    const t = document.getElementById('MessageDlgTitle').getBoundingClientRect();
    const bar = document.getElementById('MessageDlgTitle').parentElement.getBoundingClientRect();
    return { x: (t.right + bar.right) / 2, y: bar.top + bar.height / 2 };
  })()`,
};

// A click on no control leaves the focus where it was.
async function clickAside(page, where, what) {
  const before = (await snapshot(page)).focus;
  const at = await page.evaluate(asides[where]);
  const hit = await page.evaluate(({ x, y }) => {
    const el = document.elementFromPoint(x, y);
    if (!el || el.closest('input, textarea, button, label')) return `a control there: ${el && (el.id || el.tagName)}`;
    // On a backdrop the hit is the window itself, whose box is elsewhere.
    const r = el.getBoundingClientRect();
    return el.matches('dialog') && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom ? 'the window, not its backdrop' : null;
  }, at);
  assert.equal(hit, null, `${what}: ${where} at ${JSON.stringify(at)}`);
  await page.mouse.click(at.x, at.y);
  // A focus moved by the click has moved when the click is through; two frames more for a late one.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
  assert.equal((await snapshot(page)).focus, before, `${what}: the focus after a click on ${where}`);
}

// How a student does each thing, by the keys or by the mouse. Ticking by keys
// goes round the main row, the keypad with Num Lock on and with it off; by
// the mouse, the box and its label.
const ways = {
  keys: {
    async tick(page, k, i) {
      await [() => page.keyboard.press(`Digit${k}`), () => pressKeypad(page, k), () => pressKeypad(page, k, { numLock: false })][i % 3]();
    },
    async accept(page) { await page.keyboard.press('Enter'); },
    closeBox: [
      async (page) => page.keyboard.press('Enter'),
      async (page) => page.keyboard.press('Escape'),
    ],
    // Esc, then «Выход» by Alt+В with a Latin layout.
    async closeResults(page, run) { await (run === 0 ? page.keyboard.press('Escape') : pressAltV(page, { latin: true })); },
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

async function refusedAnswer(page, model, way, close, { tab = false } = {}) {
  await way.accept(page);
  const warn = await until(page, (s) => s.state === 'warning', 'the empty answer refused');
  assert.deepEqual(warn.box, { title: 'Warning', text: 'Ответ не выбран', modal: true });
  assert.ok(['MessageDlgOK', 'MessageDlg'].includes(warn.focus), `focus in the box, not on ${warn.focus}`);
  // The page under a modal box takes no key.
  await page.keyboard.press('Digit1');
  await clickAside(page, 'the box\'s caption', 'the warning');
  if (tab) {
    // The box's one control, and the caption clicked with the focus on it.
    await tabRound(page, ['MessageDlgOK'], 'the warning');
    await clickAside(page, 'the box\'s caption', 'the warning, OK focused');
  }
  await close(page);
  const back = await until(page, (s) => s.state === 'question', 'the warning closed');
  assertQuestion(back, model);
}

async function answerAll(page, model, way, pattern) {
  for (let n = 1; n <= bank.length; ++n) {
    const q = model.question;
    assertQuestion(await until(page, atQuestion(n), `question ${n} drawn`), model);
    // Tab round the first question with each number of options (hidden boxes skipped).
    if (way === ways.keys && bank.find((b) => b.count === q.count) === q) await tabRound(page, questionStops(q), `question ${n}`);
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
    if (n % 10 === 1) await clickAside(page, 'the background', `question ${n}`);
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
      for (const k of [4, 5, 0, 9]) await pressKeypad(page, k, { numLock: false });
      assertQuestion(await snapshot(page), model);
    }
    for (const [i, close] of way.closeBox.entries()) await refusedAnswer(page, model, way, close, { tab: wayName === 'keys' && i === 1 });

    for (const [run, patternName] of runs.entries()) {
      await answerAll(page, model, way, patterns[patternName]);
      const expected = model.results();
      const end = await until(page, (s) => s.state === 'score', `the score box after 50 answers (${patternName})`);
      assert.deepEqual(end.box, { title: 'Warning', text: expected.score, modal: true });
      assert.deepEqual(end.form2, {
        caption: 'Список неправильно отвеченных вопросов', list: expected.missed.join('\n'),
        status: 'Рекомендуем повторить теорию и пройти тест еще раз', closeName: 'Закрыть',
      });
      assert.equal(end.pageInert, true, 'the question page inert under the results');
      await clickAside(page, 'the box\'s caption', 'the score box');
      if (wayName === 'keys' && run === 1) {
        await tabRound(page, ['MessageDlgOK'], 'the score box');
        await clickAside(page, 'the box\'s caption', 'the score box, OK focused');
      }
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
      for (const where of ['the results window\'s caption', 'the background']) await clickAside(page, where, 'the results window');
      if (wayName === 'keys') await tabRound(page, ['Form2Close', 'Form2Memo1'], 'the results window');
      await way.closeResults(page, run);
      model.restart();
      assertQuestion(await until(page, atQuestion(1), 'question 1 after the results window'), model);
    }

    // «Выход» part-way through: a fresh start, nothing of the answers kept;
    // Alt+В with a Russian layout (the key «в») and a Latin one (the key D).
    const exits = wayName === 'keys'
      ? { 'Alt+В': (page) => pressAltV(page), 'Alt+В with a Latin layout': (page) => pressAltV(page, { latin: true }) }
      : { '«Выход» clicked': (page) => click(page, 'N2') };
    for (const [name, exit] of Object.entries(exits)) {
      await way.tick(page, 2, 0);
      await way.accept(page);
      await way.tick(page, 1, 0);
      await until(page, (s) => s.caption === 'Вопрос №2' && s.options[0].checked, `question 2 ticked before ${name}`);
      await exit(page);
      assertQuestion(await until(page, (s) => atQuestion(1)(s) && !s.options.some((o) => o.checked), `${name}: question 1 again`), model);
    }
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
}

for (const browserName of browsers) {
  test(`${browserName}: the whole quiz by keys, twice, then «Выход» by Alt+В in both layouts`, () => wholeQuiz(browserName, 'keys', ['mixed', 'right']));
  test(`${browserName}: the whole quiz by mouse, then «Выход» clicked`, () => wholeQuiz(browserName, 'mouse', ['others']));
}
