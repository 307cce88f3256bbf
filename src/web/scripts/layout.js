// The question window's layout rule, with the viewport as the window's outer
// size W by H: Memo1 W-13 wide and H div 2 - 30 high at the top, the group at
// H div 2 - 20, H div 2 - 70 high and W-13 wide, the button 5 under it. The
// rule's sizes are minimums: a box whose text needs more grows, and what
// follows moves down, so nothing is cut or overlaps on a small screen or at
// a large zoom.
'use strict';

/** @param {string} id @returns {HTMLElement} */
function byId(id) {
  const el = document.getElementById(id);
  if (!el) throw new Error(`#${id} missing`);
  return el;
}

/** @param {number} a @param {number} b */
function div(a, b) { return Math.trunc(a / b); }

function viewportSize() {
  const root = document.documentElement;
  return { W: root.clientWidth, H: root.clientHeight };
}

// The check boxes' row step: the group's height div 4, 5 or 6 by the number
// of options, as an 8-bit quantity (so modulo 256), as the desktop spaces them.
/** @param {number} groupHeight @param {number} count */
function rowStep(groupHeight, count) {
  const d = count <= 3 ? 4 : count === 4 ? 5 : 6;
  return ((div(groupHeight, d) % 256) + 256) % 256;
}

/** @param {HTMLElement} el @param {'width' | 'height' | 'minHeight'} prop @param {number} px */
function setPx(el, prop, px) {
  el.style[prop] = `${Math.max(0, px)}px`;
}

// FormResize: runs on every resize and after each question is drawn. Laying
// the window out can bring the page's scroll bar in or take it away, which no
// resize event tells: then it is laid out again on the room left.
function FormResize() {
  for (let pass = 0; pass < 3; ++pass) {
    const before = viewportSize();
    layOut(before);
    const after = viewportSize();
    if (after.W === before.W && after.H === before.H) break;
  }
}

/** @param {{ W: number, H: number }} size */
function layOut({ W, H }) {
  const memo = /** @type {HTMLTextAreaElement} */ (byId('Memo1'));
  const group = byId('GroupBox1');
  const labels = visibleLabels();
  const memoHeight = div(H, 2) - 30;
  const groupHeight = div(H, 2) - 70;
  const width = Math.max(0, W - 13);

  // Every size the rule sets first, then all the readings at once: a reading
  // after each setting would lay the page out again each time. The first
  // time, the sheet has given the field and the group the rule's width and
  // the field no height (page.css): the readings come from the layout that
  // gave W and H, with none of their own.
  const first = memo.style.height === '' &&
    memo.getBoundingClientRect().width === width && group.getBoundingClientRect().width === width;
  // The group starts 10 below the field's rule height (H div 2 - 20).
  const setWidths = () => {
    setPx(memo, 'width', width);
    setPx(group, 'width', width);
    setPx(group, 'minHeight', groupHeight);
  };
  if (!first) {
    setWidths();
    setPx(memo, 'height', memoHeight);
    for (const label of labels) label.style.marginTop = '0px';
  }

  // The field never scrolls: it grows to its whole text. Its text's height
  // is read with the field no taller than the rule (none at first).
  const border = memo.offsetHeight - memo.clientHeight;
  const ruleClient = first ? Math.max(memoHeight, memo.offsetHeight) - border : memo.clientHeight;
  const memoGrown = memo.scrollHeight > ruleClient ? memo.scrollHeight + border : null;
  // Rows at s, 2s, 3s... from the group's top, or as close as the texts allow.
  let previousBottom = byId('GroupBox1Caption').getBoundingClientRect().bottom - group.getBoundingClientRect().top;
  const heights = labels.map((label) => label.getBoundingClientRect().height);

  if (first) setWidths();
  setPx(memo, 'height', memoGrown ?? memoHeight);
  const s = rowStep(groupHeight, labels.length);
  labels.forEach((label, k) => {
    const want = (k + 1) * s;
    const gap = Math.max(k === 0 ? 2 : 4, want - previousBottom);
    label.style.marginTop = `${gap}px`;
    previousBottom += gap + heights[k];
  });
}

function visibleLabels() {
  /** @type {HTMLElement[]} */
  const shown = [];
  for (let k = 1; k <= 5; ++k) {
    const label = byId(`CheckBoxLabel${k}`);
    if (!label.hidden) shown.push(label);
  }
  return shown;
}

// Laid out before the first paint: this script runs right after the
// window's markup, ahead of the core and the other scripts. The window is
// shown in the same task as it is laid out, so no frame comes between; shown
// first, its first style is worked out once, not again after.
window.addEventListener('resize', FormResize);
document.documentElement.dataset.hqLaid = '';
FormResize();
