// The browser's own "leave this page?" question while a run is under way (an
// answer accepted or a box ticked, the results not yet shown): a reload, a
// closed tab or a back swipe would lose it. Only asked; nothing is kept.
'use strict';

function runUnderWay() {
  // Not once the results are shown, nor after an attempt has ended (scorm.js).
  const state = getState();
  if (state !== 'loading' && state !== 'question' && state !== 'warning') return false;
  // Before the core has started no answer can have been accepted.
  const accepted = Quiz !== undefined && Quiz.CurQuestion() > 1;
  return accepted || ticks().some(Boolean);
}

window.addEventListener('beforeunload', (e) => {
  if (!runUnderWay()) return;
  e.preventDefault();
  // What older browsers (Chromium before 119) ask for; the text is not shown.
  e.returnValue = 'run';
});
