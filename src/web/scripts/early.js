// Input that comes before the page is ready. Question 1 is in the page's HTML
// from the first paint, while the core starts a little later: a box ticked by
// mouse or key counts at once, as it changes only the page; an answer
// (Enter, «Принять ответ») or «Выход» waits, with whatever comes after it, in
// order, and runs once the page is ready (runEarlyInput, from main.js).
'use strict';

/** @type {Array<() => void>} */
const earlyInput = [];
// Whether the student has pressed a key or a mouse button before the page was
// ready: then the focus is where the student put it.
let touchedEarly = false;

// Whether the page shows question n as the build drew it (build-page.js marks
// the legend; DrawQuestions replaces it).
/** @param {number} n */
function drawnAtBuild(n) {
  return byId('GroupBox1Caption').dataset.hqDrawn === String(n);
}

/** @param {Event} e @param {() => void} action */
function holdEarly(e, action) {
  e.preventDefault();
  e.stopImmediatePropagation();
  earlyInput.push(action);
}

/** @param {KeyboardEvent} e */
function onEarlyKey(e) {
  if (getState() !== 'loading') return;
  if (isExitKey(e)) {
    holdEarly(e, N2Click);
    return;
  }
  if (e.altKey || e.ctrlKey || e.metaKey) return;
  const k = digitOf(e);
  if (k !== null) {
    if (earlyInput.length) holdEarly(e, () => toggleOption(k));
    else {
      e.preventDefault();
      toggleOption(k);
    }
  } else if (e.key === 'Enter' && !(e.target instanceof HTMLButtonElement)) {
    holdEarly(e, Button2Click);
  }
}

/** @param {MouseEvent} e */
function onEarlyClick(e) {
  if (getState() !== 'loading' || !(e.target instanceof Element)) return;
  const control = e.target.closest('button, label, input');
  if (!control) return;
  if (control.id === 'Button2') holdEarly(e, Button2Click);
  else if (control.id === 'N2') holdEarly(e, N2Click);
  else if (earlyInput.length) {
    // A tick after a waiting answer belongs to the question after it.
    const m = /^Check(?:Box|BoxLabel)([1-5])$/.exec(control.id);
    if (m) holdEarly(e, () => toggleOption(Number(m[1])));
  }
}

// Runs what waited, in order, while the question window takes input (an
// empty answer's warning ends it: the keys after it went to no box).
function runEarlyInput() {
  while (earlyInput.length && getState() === 'question') {
    const action = earlyInput.shift();
    if (action) action();
  }
  earlyInput.length = 0;
}

// Before every other listener, the page's own included.
window.addEventListener('keydown', onEarlyKey, true);
window.addEventListener('click', onEarlyClick, true);
for (const type of ['keydown', 'mousedown']) {
  window.addEventListener(type, (e) => {
    if (e.isTrusted && getState() === 'loading') touchedEarly = true;
  }, true);
}
