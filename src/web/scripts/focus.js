// Where the focus goes. A new question takes it in its field, so that a
// screen reader reads it whole; Tab goes round the controls of the window on
// top, as in a desktop window, instead of leaving the page; and a click on no
// control (the page's or a window's background, a caption) leaves it where
// it was. So the focus is never left on the page's body.
'use strict';

// A focus that stays on the field is no news to a screen reader, nor is a
// step aside and back (Firefox tells Orca of it too late), so then the
// question is told through a live region instead.
function focusQuestion() {
  const field = memo();
  if (document.activeElement !== field) {
    field.focus();
    return;
  }
  const said = byId('Memo1Said');
  const text = field.getAttribute('aria-label') || '';
  // Emptied first, so that the same question told twice is still news.
  said.textContent = '';
  requestAnimationFrame(() => { said.textContent = text; });
}

// A window opened over the page gives the focus back to the element that had
// it as it closes: from the question field, the screen reader reads the
// question at once, not the control that opened the window first.
function giveFocusBackToQuestion() {
  memo().focus({ preventScroll: true });
}

// After a window has closed: the focus it gave back to a field (the question
// field, else `to`) is news to a screen reader, which reads the field, so
// nothing is told again; where it went elsewhere, it is moved there.
/** @param {HTMLElement} [to] */
function focusReturned(to) {
  const field = to || memo();
  if (document.activeElement !== field) field.focus();
}

// The window on top: the box, else the results window, else the page.
function topWindow() {
  const box = dialogById('MessageDlg');
  if (box.open) return box;
  const form2 = dialogById('Form2');
  return form2.open ? form2 : byId('Form1');
}

/** @param {Element} scope @returns {HTMLElement[]} */
function tabStops(scope) {
  /** @type {HTMLElement[]} */
  const stops = [];
  for (const el of scope.querySelectorAll('button, input, textarea, [tabindex]')) {
    const html = /** @type {HTMLElement} */ (el);
    if (html.tabIndex < 0 || html.matches(':disabled') || html.getClientRects().length === 0) continue;
    stops.push(html);
  }
  return stops;
}

// Past the last control Tab comes back to the first, and Shift+Tab past the
// first to the last; between them the browser's own order holds.
/** @param {KeyboardEvent} e */
function wrapTab(e) {
  if (e.key !== 'Tab' || e.altKey || e.ctrlKey || e.metaKey) return;
  const stops = tabStops(topWindow());
  if (stops.length === 0) return;
  const at = stops.indexOf(/** @type {HTMLElement} */ (document.activeElement));
  const edge = e.shiftKey ? 0 : stops.length - 1;
  if (at === edge || at < 0) {
    e.preventDefault();
    stops[e.shiftKey ? stops.length - 1 : 0].focus();
  }
}

function setUpFocus() {
  document.addEventListener('keydown', wrapTab);
  document.addEventListener('mousedown', (e) => {
    const target = /** @type {Element} */ (e.target);
    // A box takes the focus itself, but a click on it leaves it on its button.
    if (!target.closest('input, textarea, button, label, [tabindex]:not(dialog)')) e.preventDefault();
  });
}
