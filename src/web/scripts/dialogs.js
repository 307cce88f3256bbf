// The message box (MessageDlg: title Warning, the exclamation icon, the text,
// one OK button that is both default and cancel) and the results window
// (Form2). Both are modal <dialog>s: what is under them is inert.
'use strict';

/** @type {(() => void) | null} */
let messageClosed = null;

/** @param {string} id */
function dialogById(id) { return /** @type {HTMLDialogElement} */ (byId(id)); }

// Shows text in the box; onClose runs once it has closed, whichever way.
// A carriage return in the text starts a new line.
/** @param {string} text @param {() => void} onClose */
function MessageDlg(text, onClose) {
  const dlg = dialogById('MessageDlg');
  const textBox = byId('MessageDlgText');
  textBox.textContent = '';
  text.split('\r').forEach((line, i) => {
    if (i > 0) textBox.appendChild(document.createElement('br'));
    textBox.appendChild(document.createTextNode(line));
  });
  messageClosed = onClose;
  dlg.showModal();
  // The box takes the focus itself, so a screen reader reads its title and
  // text (named by the title, its text read as its content); a focused OK
  // button alone is read as «OK» or not at all.
  dlg.focus();
}

function closeMessageDlg() {
  const dlg = dialogById('MessageDlg');
  if (dlg.open) dlg.close();
}

function setUpDialogs() {
  const box = dialogById('MessageDlg');
  box.addEventListener('close', () => {
    const then = messageClosed;
    messageClosed = null;
    if (then) then();
  });
  byId('MessageDlgOK').addEventListener('click', closeMessageDlg);
  // Enter on the box itself is its default button; on the button the
  // button's own click does it.
  box.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && e.target === box) {
      e.preventDefault();
      closeMessageDlg();
    }
  });

  const form2 = dialogById('Form2');
  byId('Form2Close').addEventListener('click', () => { if (!box.open) closeForm2(); });
  form2.addEventListener('close', () => Form2Closed());

  // Esc closes the topmost dialog only. Handled here, not left to the
  // browser: Chromium closes together dialogs opened without a user action
  // between them, and the score box opens right after the results window.
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape') return;
    if (box.open) {
      e.preventDefault();
      closeMessageDlg();
    } else if (form2.open) {
      e.preventDefault();
      closeForm2();
    }
  }, true);
  // Other close requests (a phone's back button) come as cancel events.
  form2.addEventListener('cancel', (e) => {
    if (box.open) e.preventDefault();
    else Form2Closing();
  });
}

// The results window closes: what is under it is made ready first, as the
// window gives the focus back to the question field as it closes.
function closeForm2() {
  const form2 = dialogById('Form2');
  if (!form2.open) return;
  Form2Closing();
  form2.close();
}
