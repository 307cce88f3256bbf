// Start-up: question 1 is in the HTML already (build-page.js); the core's
// module starts and the bank is loaded behind it, after the first paint; the
// focus goes to the question once the page has loaded and painted (Firefox
// does not speak a focus given during the load itself).
'use strict';

function whenLoaded() {
  return new Promise((resolve) => {
    if (document.readyState === 'complete') resolve(undefined);
    else window.addEventListener('load', () => resolve(undefined), { once: true });
  });
}

function afterPaint() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}

setUpDialogs();
setUpForm1();
setUpKeys();
setUpFocus();
ScormStart();

// The core starts after the first paint, which would otherwise wait for the
// module and the bank. The focus two frames after the load, not one: with
// question 1 there from the first paint, a focus given in the same frame as
// Firefox tells a screen reader the page is loaded was taken by Orca without
// a word.
afterPaint().then(startCore).then(() => {
  Quiz.LoadBank();
  // A learning system's attempt resumed, or shown over: what was ticked or
  // pressed on question 1 early was for a question no longer asked.
  if (ScormRestore()) earlyInput.length = 0;
  // Drawn by the build already, and perhaps ticked since (early.js).
  if (getState() !== 'ended' && !drawnAtBuild(Quiz.CurQuestion())) DrawQuestions(Quiz.CurQuestion());
  return whenLoaded();
}).then(afterPaint).then(afterPaint).then(() => {
  // The attempt over, or a fault in it: its message has the focus.
  if (getState() === 'ended') return;
  // Not taken from where the student has put it already (early.js); a
  // screen reader's own moves on the loaded page do not count.
  if (!touchedEarly) focusQuestion();
  setState('question');
  runEarlyInput();
  // Resumed with every answer given: the results are all that was left.
  if (Quiz.CurQuestion() > QuestionCount) GetResolts();
}, (error) => {
  byId('Memo1').textContent = `Ошибка запуска: ${error}`;
  throw error;
});
