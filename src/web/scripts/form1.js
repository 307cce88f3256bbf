// The question window (Form1): drawing a question, accepting an answer, the
// end of the quiz, and where the desktop program would end, a fresh start.
'use strict';

/** @typedef {'loading' | 'question' | 'warning' | 'results' | 'score' | 'ended'} HqState */

/** @param {HqState} state */
function setState(state) { document.documentElement.dataset.hqState = state; }
/** @returns {HqState} */
function getState() { return /** @type {HqState} */ (document.documentElement.dataset.hqState); }

/** @param {number} k @returns {HTMLInputElement} */
function checkBox(k) { return /** @type {HTMLInputElement} */ (byId(`CheckBox${k}`)); }

function memo() { return /** @type {HTMLTextAreaElement} */ (byId('Memo1')); }

// DrawQuestions(N): question N's text into the field (its name carries the
// whole question, which a screen reader otherwise cuts at the first visual
// line), «Вопрос №N» as the group's caption, the options into the boxes,
// AnsCount of them shown, none ticked.
/** @param {number} n */
function DrawQuestions(n) {
  const q = Quiz.Question(n);
  if (!q) return;
  const field = memo();
  field.value = q.text;
  field.setAttribute('aria-label', `Вопрос №${n}. ${q.text}`);

  // A new legend, not new text in the old one: Chromium keeps a group's
  // first name when only its legend's text changes.
  const old = byId('GroupBox1Caption');
  const legend = document.createElement('legend');
  legend.id = 'GroupBox1Caption';
  legend.textContent = `Вопрос №${n}`;
  old.replaceWith(legend);

  for (let k = 1; k <= 5; ++k) {
    const box = checkBox(k);
    box.checked = false;
    const label = byId(`CheckBoxLabel${k}`);
    const text = label.querySelector('span');
    if (text) text.textContent = k <= q.count ? q.options[k - 1] : '';
    label.hidden = k > q.count;
  }
  FormResize();
}

function ticks() {
  const states = [];
  for (let k = 1; k <= 5; ++k) states.push(checkBox(k).checked);
  return states;
}

function Button2Click() {
  if (getState() !== 'question') return;
  if (!Quiz.AcceptAnswer(ticks())) {
    // The box gives the focus back where it found it: on the question field,
    // which a screen reader then reads, and no control on the way to it.
    giveFocusBackToQuestion();
    MessageDlg('Ответ не выбран', () => {
      DrawQuestions(Quiz.CurQuestion());
      focusReturned();
      setState('question');
    });
    setState('warning');
    return;
  }
  ScormAnswered(Quiz.CurQuestion() - 1);
  if (Quiz.CurQuestion() <= QuestionCount) {
    DrawQuestions(Quiz.CurQuestion());
    focusQuestion();
  } else {
    GetResolts();
  }
}

// The end of the quiz: the results window over the inert page, the list of
// missed questions in it, then the score in a box over it.
function GetResolts() {
  ScormResults();
  const form2 = dialogById('Form2');
  const list = /** @type {HTMLTextAreaElement} */ (byId('Form2Memo1'));
  list.value = '';
  // Each window gives the focus back where it found it as it closes: the
  // score box to the list, the results window to the question field.
  giveFocusBackToQuestion();
  form2.showModal();
  byId('Form1').inert = true;
  list.value = Quiz.MissedLines().join('\n');
  // The list opens at its first line: the caret there (a new value puts it
  // at the end, and the focus scrolls to it), so it is read from the top.
  list.setSelectionRange(0, 0);
  list.focus();
  list.scrollTop = 0;
  MessageDlg(Quiz.ScoreText(), () => {
    focusReturned(list);
    setState('results');
  });
  setState('score');
}

// Where the desktop program ends (the results window closed, «Выход»), the
// page starts afresh for the next student: the bank loaded again with nothing
// of the run kept, question 1 drawn, no ticks.
function StartQuiz() {
  // In a learning system the attempt ends here instead (scorm.js).
  if (ScormEnd()) return;
  byId('Form1').inert = false;
  Quiz.LoadBank();
  DrawQuestions(Quiz.CurQuestion());
  focusQuestion();
  setState('question');
}

// Before the results window closes: the page live again, so that the focus
// can come back into it (or Firefox gives it to the body), and the fresh
// question 1 drawn, so that the field the focus comes back to holds it, not
// the last question's boxes.
let restartDrawn = false;
function Form2Closing() {
  byId('Form1').inert = false;
  // In a learning system no question 1 follows: the attempt ends (StartQuiz).
  if (getState() !== 'results' || restartDrawn || ScormActive()) return;
  Quiz.LoadBank();
  DrawQuestions(Quiz.CurQuestion());
  restartDrawn = true;
}

function Form2Closed() {
  if (getState() !== 'results') return;
  if (!restartDrawn) {
    StartQuiz();
    return;
  }
  restartDrawn = false;
  focusReturned();
  setState('question');
}

// N2Click: «Выход», whenever no box is open.
function N2Click() {
  const state = getState();
  if (state === 'question') StartQuiz();
  else if (state === 'results') closeForm2();
}

function setUpForm1() {
  byId('Button2').addEventListener('click', Button2Click);
  byId('N2').addEventListener('click', N2Click);
}
