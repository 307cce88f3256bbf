// Where the focus goes. A new question takes it in its field, so that a
// screen reader reads it whole; and a click on no control (the page's or a
// window's background, a caption) leaves it where it was, not on the body.
'use strict';

// If the field has the focus already it is moved off and back, or nothing
// would be read.
function focusQuestion() {
  const field = memo();
  if (document.activeElement === field) byId('Button2').focus();
  field.focus();
}

function setUpFocus() {
  document.addEventListener('mousedown', (e) => {
    const target = /** @type {Element} */ (e.target);
    if (!target.closest('input, textarea, button, label, [tabindex]')) e.preventDefault();
  });
}
