// The keyboard, as on the desktop: 1 to 5 (main row or keypad) tick or untick
// option k if shown and focus it, Enter accepts, Alt+В is «Выход». Space and
// Tab are the browser's own.
'use strict';

/** @param {KeyboardEvent} e */
function isExitKey(e) {
  // В is on the D key of the Russian layout; with a Latin layout the key
  // itself still counts.
  return e.altKey && !e.ctrlKey && !e.metaKey && (e.key === 'в' || e.key === 'В' || e.code === 'KeyD');
}

// A digit key of the main row, or of the keypad whatever the state of Num
// Lock (without it the keypad's keys come as End, arrows, Page Down...).
/** @param {KeyboardEvent} e @returns {number | null} */
function digitOf(e) {
  if (/^[0-9]$/.test(e.key)) return Number(e.key);
  const keypad = /^Numpad([0-9])$/.exec(e.code);
  return keypad && !e.shiftKey ? Number(keypad[1]) : null;
}

// Option k's box ticked or unticked and focused, if the question shows it.
/** @param {number} k */
function toggleOption(k) {
  if (k < 1 || k > 5 || byId(`CheckBoxLabel${k}`).hidden) return;
  const box = checkBox(k);
  box.checked = !box.checked;
  box.focus();
}

/** @param {KeyboardEvent} e */
function onKeyDown(e) {
  if (isExitKey(e)) {
    e.preventDefault();
    N2Click();
    return;
  }
  if (getState() !== 'question' || e.altKey || e.ctrlKey || e.metaKey) return;
  const digit = digitOf(e);
  if (digit !== null) {
    e.preventDefault();
    toggleOption(digit);
    return;
  }
  // On a button Enter is the button's own click.
  if (e.key === 'Enter' && !(e.target instanceof HTMLButtonElement)) {
    e.preventDefault();
    Button2Click();
  }
}

function setUpKeys() {
  document.addEventListener('keydown', onKeyDown);
}
