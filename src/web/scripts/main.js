// Start-up: the core's module starts, the bank is loaded and question 1
// drawn; the focus goes to the question once the page has loaded and painted
// (Firefox does not speak a focus given during the load itself).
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
window.addEventListener('resize', FormResize);
FormResize();

startCore().then(() => {
  Quiz.LoadBank();
  DrawQuestions(Quiz.CurQuestion());
  return whenLoaded();
}).then(afterPaint).then(() => {
  focusQuestion();
  setState('question');
}, (error) => {
  byId('Memo1').textContent = `Ошибка запуска: ${error}`;
  throw error;
});
