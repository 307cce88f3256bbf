// The page's start-up: question 1 is in the HTML itself, as the page draws it
// once the core has started, with nothing of which options are right; and
// what a student does before the core is ready (held back here until the test
// lets it start) counts: ticks stay, an answer or «Выход» runs once it is.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { loadBank, expectedResults } from './bank.mjs';
import { browsers, launch, newPage, open, pagePath, pageUrl, snapshot, click, finishQuiz, waitState, pressAltV } from './browser.mjs';

const bank = loadBank();
const html = readFileSync(pagePath, 'utf8');

// What a student sees of the question window, and what screen readers are told.
function questionView() {
  const root = document;
  const $ = (id) => root.getElementById(id);
  const options = [];
  for (let k = 1; k <= 5; ++k) {
    const label = $(`CheckBoxLabel${k}`);
    options.push({ hidden: label.hidden, text: label.textContent.trim(), checked: $(`CheckBox${k}`).checked });
  }
  return { memo: $('Memo1').value, name: $('Memo1').getAttribute('aria-label'), caption: $('GroupBox1Caption').textContent.trim(), options };
}

// The same view of the page's HTML as parsed, no script run.
function parsedView(text) {
  const doc = new DOMParser().parseFromString(text, 'text/html');
  const $ = (id) => doc.getElementById(id);
  const options = [];
  for (let k = 1; k <= 5; ++k) {
    const label = $(`CheckBoxLabel${k}`);
    options.push({ hidden: label.hidden, text: label.textContent.trim(), checked: $(`CheckBox${k}`).checked });
  }
  // Every attribute in the question window, for the key's absence.
  const attributes = [...$('Form1').querySelectorAll('*')].flatMap((el) => [...el.attributes].map((a) => `${el.id || el.tagName}[${a.name}]`));
  return {
    view: { memo: $('Memo1').value, name: $('Memo1').getAttribute('aria-label'), caption: $('GroupBox1Caption').textContent.trim(), options },
    attributes,
    state: doc.documentElement.dataset.hqState,
  };
}

// Put in before the page: the core's WebAssembly waits until the test calls
// __hqStartCore(), so that the page stays before its core is ready.
function holdCore() {
  const instantiate = WebAssembly.instantiate;
  let go;
  const gate = new Promise((resolve) => { go = resolve; });
  Object.defineProperty(window, '__hqStartCore', { value: () => go() });
  WebAssembly.instantiate = function (...args) { return gate.then(() => instantiate.apply(this, args)); };
}

async function openHeld(page) {
  await page.evaluateOnNewDocument(holdCore);
  await page.goto(pageUrl, { waitUntil: 'load' });
  // Loaded and painted, the core still held.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0))));
  assert.equal((await snapshot(page)).state, 'loading');
}

// Until the page is ready: what waited runs at once, so the state may be past
// «question» already.
async function startCore(page) {
  await page.evaluate(() => window.__hqStartCore());
  await page.waitForFunction(() => document.documentElement.dataset.hqState !== 'loading', { polling: 'raf' });
}

const q1 = bank[0];
const atCaption = (page, c) => page.waitForFunction((c) => document.getElementById('GroupBox1Caption').textContent.trim() === c, { polling: 'raf' }, c);

// Input before the core is ready, what the page shows once it is, and, where
// the quiz goes on, the ticks each question got (the rest of it by option 1).
const early = [
  { name: 'ticks by key and by mouse stay on question 1, the focus where the student left it',
    before: async (page) => { await page.keyboard.press('Digit2'); await click(page, 'CheckBoxLabel3'); },
    after: async (page) => {
      const snap = await snapshot(page);
      assert.equal(snap.caption, 'Вопрос №1');
      assert.deepEqual(snap.options.map((o) => o.checked), [false, true, true, false, false]);
      assert.equal(snap.focus, 'CheckBox3');
      await page.keyboard.press('Enter');
      await atCaption(page, 'Вопрос №2');
    },
    answers: [new Set([2, 3])] },
  { name: 'a tick, Enter and a tick: question 2 shown with the second tick',
    before: async (page) => {
      await page.keyboard.press('Digit1');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Digit3');
    },
    after: async (page) => {
      await atCaption(page, 'Вопрос №2');
      const snap = await snapshot(page);
      assert.deepEqual(snap.options.map((o) => o.checked), [false, false, true, false, false]);
      await page.keyboard.press('Enter');
      await atCaption(page, 'Вопрос №3');
    },
    answers: [new Set([1]), new Set([3])] },
  { name: '«Принять ответ» clicked, then a box clicked: the box is question 2\'s',
    before: async (page) => {
      await page.keyboard.press('Digit2');
      await click(page, 'Button2');
      await click(page, 'CheckBox1');
    },
    after: async (page) => {
      await atCaption(page, 'Вопрос №2');
      assert.deepEqual((await snapshot(page)).options.map((o) => o.checked), [true, false, false, false, false]);
      await page.keyboard.press('Enter');
      await atCaption(page, 'Вопрос №3');
    },
    answers: [new Set([2]), new Set([1])] },
  { name: 'an empty answer: the warning, once the core is ready',
    before: (page) => click(page, 'Button2'),
    after: async (page) => {
      await waitState(page, 'warning');
      assert.equal((await snapshot(page)).box.text, 'Ответ не выбран');
      await page.keyboard.press('Enter');
      await waitState(page, 'question');
    },
    answers: [] },
  { name: '«Выход» after a tick: question 1 afresh',
    before: async (page) => { await page.keyboard.press('Digit1'); await pressAltV(page); },
    after: async (page) => {
      const snap = await snapshot(page, { state: 'question', caption: 'Вопрос №1' });
      assert.deepEqual(snap.options.map((o) => o.checked), [false, false, false, false, false]);
      assert.equal(snap.focus, 'Memo1');
    },
    answers: [] },
];

// Put in before the page: the question window's boxes as the first frame that
// shows them lays them out (a frame callback reads the layout the frame
// paints; the window is unseen until it is laid out).
function recordFirstFrame() {
  const ids = ['Memo1', 'GroupBox1', 'CheckBoxLabel1', 'CheckBoxLabel2', 'CheckBoxLabel3', 'CheckBoxLabel4', 'CheckBoxLabel5', 'Button2'];
  const boxes = () => ids.map((id) => {
    const el = document.getElementById(id);
    if (!el) return `${id}: not parsed`;
    const r = el.getBoundingClientRect();
    return `${id}: ${r.x},${r.y} ${r.width}x${r.height}`;
  });
  window.__hqBoxes = boxes;
  const frame = () => {
    const memo = document.getElementById('Memo1');
    if (memo && getComputedStyle(memo).visibility === 'visible') window.__hqFirstFrame = boxes();
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

// Loads of the page whose first frame is checked. Chromium's parser, slowed as
// on a low-end machine, stops for a frame part-way through the page.
const firstFrameLoads = 8;
const slowCpu = 6;

for (const browserName of browsers) {
  test(`${browserName}: the first frame shows question 1 laid out as it stays`, async () => {
    const browser = await launch(browserName);
    try {
      const page = await newPage(browser);
      await page.evaluateOnNewDocument(recordFirstFrame);
      if (browserName === 'chromium') await (await page.createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: slowCpu });
      for (let i = 1; i <= firstFrameLoads; ++i) {
        await page.goto('about:blank');
        await open(page);
        const first = await page.evaluate(() => window.__hqFirstFrame);
        assert.deepEqual(first, await page.evaluate(() => window.__hqBoxes()), `load ${i}: the first frame, then the window once ready`);
      }
    } finally {
      await browser.close();
    }
  });

  test(`${browserName}: question 1 in the HTML as the page draws it, with no key`, async () => {
    const browser = await launch(browserName);
    try {
      const page = await newPage(browser);
      await open(page);
      const drawn = await page.evaluate(questionView);
      const parsed = await page.evaluate(parsedView, html);
      assert.equal(parsed.state, 'loading');
      assert.deepEqual(parsed.view, drawn, 'no change once the core has drawn question 1');
      assert.deepEqual(drawn, {
        memo: q1.question, name: `Вопрос №1. ${q1.question}`, caption: 'Вопрос №1',
        options: [1, 2, 3, 4, 5].map((k) => ({ hidden: k > q1.count, text: k <= q1.count ? q1.options[k - 1] : '', checked: false })),
      });
      // The right options are told apart by no attribute: the boxes carry the same ones.
      const boxes = [1, 2, 3, 4, 5].map((k) => parsed.attributes.filter((a) => a.startsWith(`CheckBox${k}[`)).map((a) => a.slice(a.indexOf('['))));
      for (const b of boxes) assert.deepEqual(b, boxes[0]);
      assert.deepEqual(boxes[0], ['[type]', '[id]', '[autocomplete]']);
    } finally {
      await browser.close();
    }
  });

  test(`${browserName}: input before the core is ready counts`, async (t) => {
    const browser = await launch(browserName);
    try {
      for (const c of early) {
        await t.test(c.name, async () => {
          const page = await newPage(browser);
          try {
            await openHeld(page);
            await c.before(page);
            await startCore(page);
            await c.after(page);
            if (c.answers.length === 0) return;
            await finishQuiz(page, 1);
            const answers = [...c.answers];
            while (answers.length < bank.length) answers.push(new Set([1]));
            const expected = expectedResults(bank, answers);
            const end = await snapshot(page);
            assert.equal(end.box.text, expected.score);
            assert.equal(end.form2.list, expected.missed.join('\n'));
          } finally {
            await page.close();
          }
        });
      }
    } finally {
      await browser.close();
    }
  });
}
