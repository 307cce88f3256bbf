// Every text of every state read in full, from a phone to a 4K screen and at
// 200% zoom: no text element whose content overflows its box or is clipped by
// a box around it or by the window, and no two parts laid over each other.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBank } from './bank.mjs';
import { browsers, launch, newPage, open, resize as setSize, waitState } from './browser.mjs';

const bank = loadBank();

// The window's outer size, and the zoom: 200% is the browser's device pixel
// ratio doubled with the CSS viewport halved.
const screens = [
  { name: '320×568', width: 320, height: 568, zoom: 1 },
  { name: '501×387', width: 501, height: 387, zoom: 1 },
  { name: '1280×1024', width: 1280, height: 1024, zoom: 1 },
  { name: '3840×2160', width: 3840, height: 2160, zoom: 1 },
  { name: '1280×1024 at 200%', width: 1280, height: 1024, zoom: 2 },
  { name: '501×387 at 200%', width: 501, height: 387, zoom: 2 },
];

// Runs in the page: what is wrong with the layout of the state on screen.
export function layoutFaults() {
  const faults = [];
  const $ = (id) => document.getElementById(id);
  const shown = (el) => el && !el.closest('[hidden]') && el.getClientRects().length > 0
    && getComputedStyle(el).visibility !== 'hidden';
  const rect = (el) => el.getBoundingClientRect();
  const name = (el) => `#${el.id || el.tagName}`;
  const open = (id) => $(id).open || $(id).matches('[open]');
  const scroller = document.scrollingElement;
  const docW = Math.max(scroller.scrollWidth, innerWidth);
  const docH = Math.max(scroller.scrollHeight, innerHeight);
  const slack = 1; // sub-pixel rounding

  const groups = [];
  const main = ['MainMenu1', 'Memo1', 'GroupBox1', 'Button2'];
  groups.push({ within: null, parts: main });
  const labels = [1, 2, 3, 4, 5].map((k) => `CheckBoxLabel${k}`).filter((id) => shown($(id)));
  groups.push({ within: 'GroupBox1', parts: ['GroupBox1Caption', ...labels] });
  if (open('MessageDlg')) groups.push({ within: 'MessageDlg', parts: ['MessageDlgTitle', 'MessageDlgText', 'MessageDlgOK'] });
  if (open('Form2')) groups.push({ within: 'Form2', parts: ['Form2Caption', 'Form2Close', 'Form2Memo1', 'StatusBar1'] });
  // The texts: a list that scrolls is read in full by scrolling, down only.
  const texts = ['N2', 'Memo1', 'GroupBox1Caption', ...labels, 'Button2'];
  if (open('MessageDlg')) texts.push('MessageDlgTitle', 'MessageDlgText', 'MessageDlgOK');
  if (open('Form2')) texts.push('Form2Caption', 'Form2Close', 'Form2Memo1', 'StatusBar1');

  for (const id of texts) {
    const el = $(id);
    if (!shown(el)) { faults.push(`${name(el || { id })} not shown`); continue; }
    const r = rect(el);
    if (r.width < 1 || r.height < 1) faults.push(`${id} has no size`);
    const style = getComputedStyle(el);
    const scrollsDown = ['auto', 'scroll'].includes(style.overflowY);
    if (el.clientWidth > 0 && el.scrollWidth > el.clientWidth + slack) faults.push(`${id} cut across: ${el.scrollWidth} > ${el.clientWidth}`);
    if (el.clientHeight > 0 && el.scrollHeight > el.clientHeight + slack && !(id === 'Form2Memo1' && scrollsDown))
      faults.push(`${id} cut down: ${el.scrollHeight} > ${el.clientHeight}`);
    // Each line box of the text inside its own box (a label's wrapped words too).
    for (const node of el.querySelectorAll('*')) {
      if (!shown(node) || node.matches('svg *, input')) continue;
      const n = rect(node);
      if (n.width && (n.left < r.left - slack || n.right > r.right + slack)) faults.push(`${id}: ${name(node)} sticks out`);
    }
    // Clipped by a box around it that does not scroll, or by a fixed box (a dialog) whose inside cannot scroll.
    for (let a = el.parentElement; a && a !== document.documentElement && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      const ar = rect(a);
      const clipX = ['hidden', 'clip'].includes(s.overflowX);
      const clipY = ['hidden', 'clip'].includes(s.overflowY);
      if (clipX && (r.left < ar.left - slack || r.right > ar.right + slack)) faults.push(`${id} cut across by ${name(a)}`);
      if (clipY && (r.top < ar.top - slack || r.bottom > ar.bottom + slack)) faults.push(`${id} cut down by ${name(a)}`);
      const scrolls = ['auto', 'scroll'].includes(s.overflowY) && a.scrollHeight > a.clientHeight;
      if (s.position === 'fixed' && !scrolls && (ar.top < -slack || ar.bottom > innerHeight + slack))
        faults.push(`${name(a)} around ${id} reaches past the window: ${Math.round(ar.top)}..${Math.round(ar.bottom)} of ${innerHeight}`);
      if (s.position === 'fixed' && (ar.left < -slack || ar.right > innerWidth + slack))
        faults.push(`${name(a)} around ${id} reaches past the window across: ${Math.round(ar.left)}..${Math.round(ar.right)} of ${innerWidth}`);
    }
    // Inside what the page can scroll to.
    const x = r.left + scrollX, y = r.top + scrollY;
    if (x < -slack || y < -slack || x + r.width > docW + slack || y + r.height > docH + slack) faults.push(`${id} outside the page`);
  }

  const overlap = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > slack
    && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > slack;
  for (const { within, parts } of groups) {
    const boxes = parts.filter((id) => shown($(id))).map((id) => [id, rect($(id))]);
    for (let i = 0; i < boxes.length; ++i) {
      for (let j = i + 1; j < boxes.length; ++j)
        if (overlap(boxes[i][1], boxes[j][1])) faults.push(`${boxes[i][0]} overlaps ${boxes[j][0]}`);
      if (within) {
        // A box that scrolls holds what it can scroll to.
        const c = $(within), r0 = rect(c), cs = getComputedStyle(c);
        const w = ['auto', 'scroll'].includes(cs.overflowY)
          ? { left: r0.left + c.clientLeft - c.scrollLeft, top: r0.top + c.clientTop - c.scrollTop,
            right: r0.left + c.clientLeft - c.scrollLeft + Math.max(c.scrollWidth, c.clientWidth) + c.clientLeft,
            bottom: r0.top + c.clientTop - c.scrollTop + Math.max(c.scrollHeight, c.clientHeight) + c.clientTop }
          : r0;
        const b = boxes[i][1];
        if (b.left < w.left - slack || b.right > w.right + slack || b.top < w.top - slack || b.bottom > w.bottom + slack)
          faults.push(`${boxes[i][0]} outside ${within}: ${JSON.stringify(b)} of ${JSON.stringify(w)}`);
      }
    }
  }
  // The window's order: the question above the group, the button under it.
  const m = rect($('Memo1')), g = rect($('GroupBox1')), b = rect($('Button2'));
  if (!(m.bottom <= g.top + slack && g.bottom <= b.top + slack)) faults.push('the question, the group and the button out of order');
  return faults;
}

// Where the layout is looked at on every screen: the questions whose texts
// are the longest, the first with five options, the first and the last, and
// every box and window. The tightest screens see every question.
const longest = (key) => bank.reduce((a, q) => (key(q) > key(a) ? q : a)).number;
const everywhere = new Set([1, bank.length, longest((q) => q.question.length),
  longest((q) => Math.max(...q.options.map((o) => o.length))), bank.find((q) => q.count === 5).number]);
const tight = screens.filter((s) => s.width / s.zoom <= 320 || s.height / s.zoom <= 387);

async function resize(page, s) {
  await setSize(page, Math.round(s.width / s.zoom), Math.round(s.height / s.zoom), s.zoom);
  const ratio = await page.evaluate(() => devicePixelRatio);
  assert.equal(ratio, s.zoom, `the zoom in effect at ${s.name}`);
}

async function answer(page, n, ticks) {
  for (const k of ticks) await page.keyboard.press(`Digit${k}`);
  await page.keyboard.press('Enter');
  if (n < bank.length)
    await page.waitForFunction((c) => document.getElementById('GroupBox1Caption').textContent.trim() === c, {}, `Вопрос №${n + 1}`);
  else await waitState(page, 'score');
}

for (const browserName of browsers) {
  test(`${browserName}: every state laid out with nothing cut or overlapping, ${screens.map((s) => s.name).join(', ')}`, async () => {
    const browser = await launch(browserName);
    try {
      const page = await newPage(browser);
      await open(page);
      const faults = [];
      const check = async (state, on = screens) => {
        for (const s of on) {
          await resize(page, s);
          for (const f of await page.evaluate(layoutFaults)) faults.push(`${s.name}, ${state}: ${f}`);
        }
      };
      await check('question 1');
      await page.keyboard.press('Enter');
      await waitState(page, 'warning');
      await check('the warning');
      await page.keyboard.press('Escape');
      await waitState(page, 'question');
      // Every option ticked, then a run with nothing right: the longest list.
      for (let n = 1; n <= bank.length; ++n) {
        if (n > 1) await check(`question ${n}`, everywhere.has(n) ? screens : tight);
        await answer(page, n, [1, 2, 3, 4, 5].filter((k) => k <= bank[n - 1].count));
      }
      await check('the score box, an empty list');
      await page.keyboard.press('Enter');
      await waitState(page, 'results');
      await check('the results window, an empty list');
      await page.keyboard.press('Escape');
      await waitState(page, 'question');
      for (let n = 1; n <= bank.length; ++n)
        await answer(page, n, [[1, 2, 3, 4, 5].find((k) => k <= bank[n - 1].count && !bank[n - 1].right.includes(k))]);
      await check('the score box over the longest list');
      await page.keyboard.press('Enter');
      await waitState(page, 'results');
      await check('the results window with the longest list');
      assert.deepEqual(faults, []);
    } finally {
      await browser.close();
    }
  });
}
