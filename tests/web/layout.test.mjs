// Every text of every state read in full, from a phone to a 4K screen and at
// 200% zoom: no text element whose content overflows its box or is clipped by
// a box around it or by the window, and no two parts laid over each other;
// and the question window on its layout rule, on the width and height the
// page really shows, after each resize and as each question arrives.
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

// Runs in the page: where the question window is off its layout rule, with W
// by H the room the page shows (less a scroll bar's): the field W-13 wide at
// 2 from the left, under the menu bar, H div 2 - 30 high or as high as its
// whole text; the group 10 under it, W-13 wide, H div 2 - 70 high or as high
// as its rows; row k at k*s from the group's top (s the group's rule height
// div 4, 5 or 6 by the count, modulo 256), or right under what is above it
// where that reaches further (2 under the caption, 4 under a row); the
// button 5 under the group, at 5 from the left.
export function ruleFaults() {
  const faults = [];
  const $ = (id) => document.getElementById(id);
  const root = document.documentElement;
  const W = root.clientWidth, H = root.clientHeight;
  const div = (a, b) => Math.trunc(a / b);
  const box = (id) => {
    const r = $(id).getBoundingClientRect();
    return { left: r.left + scrollX, top: r.top + scrollY, width: r.width, height: r.height, bottom: r.bottom + scrollY };
  };
  const want = (what, got, expected) => {
    if (Math.abs(got - expected) > 1) faults.push(`${what} ${Math.round(got * 10) / 10}, not ${expected} (W ${W}, H ${H})`);
  };
  const memo = $('Memo1');
  // The field's whole text: its height were it laid out with none.
  const height = memo.style.height;
  memo.style.height = '0px';
  const textHeight = memo.scrollHeight + memo.offsetHeight - memo.clientHeight;
  memo.style.height = height;

  const menu = box('MainMenu1'), m = box('Memo1'), g = box('GroupBox1'), b = box('Button2');
  want('Memo1 width', m.width, W - 13);
  want('Memo1 left', m.left, 2);
  want('Memo1 top', m.top, menu.bottom);
  want('Memo1 height', m.height, Math.max(div(H, 2) - 30, textHeight));
  want('GroupBox1 width', g.width, W - 13);
  want('GroupBox1 left', g.left, 2);
  want('GroupBox1 top', g.top, m.bottom + 10);
  const groupHeight = div(H, 2) - 70;
  const rows = [1, 2, 3, 4, 5].map((k) => $(`CheckBoxLabel${k}`)).filter((l) => !l.hidden).map((l) => box(l.id));
  const step = ((div(groupHeight, rows.length <= 3 ? 4 : rows.length === 4 ? 5 : 6) % 256) + 256) % 256;
  let above = box('GroupBox1Caption').bottom - g.top;
  rows.forEach((row, k) => {
    want(`row ${k + 1} top in the group`, row.top - g.top, Math.max((k + 1) * step, above + (k === 0 ? 2 : 4)));
    above = row.bottom - g.top;
  });
  const group = getComputedStyle($('GroupBox1'));
  const content = above + parseFloat(group.paddingBottom) + parseFloat(group.borderBottomWidth);
  want('GroupBox1 height', g.height, Math.max(groupHeight, Math.ceil(content)));
  want('Button2 top', b.top, g.bottom + 5);
  want('Button2 left', b.left, 5);
  return { faults, scrollBar: innerWidth > W };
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
      let at = screens[1]; // newPage's
      let scrollBars = 0;
      // The state on screen as it is, with no resize before.
      const look = async (state) => {
        for (const f of await page.evaluate(layoutFaults)) faults.push(`${at.name}, ${state}: ${f}`);
        const rule = await page.evaluate(ruleFaults);
        for (const f of rule.faults) faults.push(`${at.name}, ${state}: ${f}`);
        scrollBars += rule.scrollBar;
      };
      // On each screen in turn, from the `from`th on: the next question
      // arrives on a different one each time.
      const check = async (state, on = screens, from = 0) => {
        for (let i = 0; i < on.length; ++i) {
          at = on[(from + i) % on.length];
          await resize(page, at);
          await look(state);
        }
      };
      await look('question 1 at the start');
      await check('question 1');
      await page.keyboard.press('Enter');
      await waitState(page, 'warning');
      await check('the warning');
      await page.keyboard.press('Escape');
      await waitState(page, 'question');
      // Every option ticked, then a run with nothing right: the longest list.
      for (let n = 1; n <= bank.length; ++n) {
        if (n > 1) {
          await look(`question ${n} as it arrives`);
          await check(`question ${n}`, everywhere.has(n) ? screens : tight, n);
        }
        await answer(page, n, [1, 2, 3, 4, 5].filter((k) => k <= bank[n - 1].count));
      }
      await check('the score box, an empty list');
      await page.keyboard.press('Enter');
      await waitState(page, 'results');
      await check('the results window, an empty list');
      await page.keyboard.press('Escape');
      await waitState(page, 'question');
      // The second run: each question looked at as it arrives, on a screen
      // changed every few questions.
      for (let n = 1; n <= bank.length; ++n) {
        await look(`question ${n} as it arrives, the second time`);
        if (n % 7 === 0) {
          at = screens[(n / 7) % screens.length];
          await resize(page, at);
        }
        await answer(page, n, [[1, 2, 3, 4, 5].find((k) => k <= bank[n - 1].count && !bank[n - 1].right.includes(k))]);
      }
      await check('the score box over the longest list');
      await page.keyboard.press('Enter');
      await waitState(page, 'results');
      await check('the results window with the longest list');
      assert.deepEqual(faults, []);
      // The rule's width held against the page's where a scroll bar takes room.
      assert.ok(scrollBars > 0, 'no state looked at showed a scroll bar');
    } finally {
      await browser.close();
    }
  });
}
