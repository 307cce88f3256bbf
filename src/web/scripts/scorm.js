// The learning system (LMS) the page was launched from, if any: its SCORM
// run-time API (SCORM 2004's API_1484_11 or SCORM 1.2's API), found in a
// parent window or the opener's, hears the start, each accepted answer, the
// score and the end. Without one the page calls nothing and this file does
// nothing. A call the system refuses never stops the student; it is told on
// the results window and in the closing message, with the score on screen.
'use strict';

/**
 * One version's calls and element names.
 * @typedef {{
 *   api: any, v2004: boolean,
 *   init: string, finish: string, get: string, set: string, commit: string, lastError: string,
 *   status: string, interactions: string, response: string, wrong: string, between: string,
 *   mastery: string, time: string, score: string,
 * }} ScormLink
 */

/** @type {ScormLink | null} */
let scormLink = null;
let scormFaulty = false;
let scormFinished = false;
let scormStarted = 0;
/** The system's mastery score as a scaled (2004) or raw (1.2) number. @type {number | null} */
let scormMastery = null;
/** The score text the results showed, kept for the closing message. */
let scormScoreText = '';

// The run-time books' search: up the parents to the top, then the same from
// the opener (and the top's opener, for a page framed inside a pop-up).
// A window of another origin ends a chain: reading it throws.
/** @param {Window | null} win @param {string} name */
function scanForApi(win, name) {
  for (let hops = 0; win && hops < 500; ++hops) {
    try {
      const api = /** @type {any} */ (win)[name];
      if (api && typeof api === 'object') return api;
    } catch (e) {
      return null;
    }
    if (win.parent === win) break;
    win = win.parent;
  }
  return null;
}

/** @param {string} name */
function findApi(name) {
  let found = scanForApi(window, name);
  try {
    if (!found && window.opener) found = scanForApi(window.opener, name);
    if (!found && window.top && window.top !== window && window.top.opener)
      found = scanForApi(window.top.opener, name);
  } catch (e) {
    // an opener of another origin
  }
  return found;
}

/** @returns {ScormLink | null} */
function linkToSystem() {
  const api2004 = findApi('API_1484_11');
  if (api2004 && typeof api2004.Initialize === 'function') {
    return {
      api: api2004, v2004: true,
      init: 'Initialize', finish: 'Terminate', get: 'GetValue', set: 'SetValue', commit: 'Commit', lastError: 'GetLastError',
      status: 'cmi.completion_status', interactions: 'cmi.interactions', response: 'learner_response',
      wrong: 'incorrect', between: '[,]', mastery: 'cmi.scaled_passing_score', time: 'cmi.session_time', score: 'cmi.score',
    };
  }
  const api12 = findApi('API');
  if (api12 && typeof api12.LMSInitialize === 'function') {
    return {
      api: api12, v2004: false,
      init: 'LMSInitialize', finish: 'LMSFinish', get: 'LMSGetValue', set: 'LMSSetValue', commit: 'LMSCommit', lastError: 'LMSGetLastError',
      status: 'cmi.core.lesson_status', interactions: 'cmi.interactions', response: 'student_response',
      wrong: 'wrong', between: ',', mastery: 'cmi.student_data.mastery_score', time: 'cmi.core.session_time', score: 'cmi.core.score',
    };
  }
  return null;
}

// A refused call (its result not "true", or an error code left behind, or a
// throw) is told, never hidden, and never stops the student.
/** @param {string} what */
function scormFault(what) {
  scormFaulty = true;
  byId('Form2Fault').hidden = false;
  console.warn(`SCORM: ${what}`);
}

/** @param {string} name @param {string[]} args @returns {string} */
function scormCall(name, ...args) {
  const link = /** @type {ScormLink} */ (scormLink);
  let result = 'false';
  let error = '';
  try {
    result = String(link.api[name](...args));
    error = String(link.api[link.lastError]());
  } catch (e) {
    error = String(e);
  }
  const ok = result === 'true' && (error === '0' || error === '');
  if (!ok) scormFault(`${name}(${args.join(', ')}) gave ${result}, error ${error}`);
  return result;
}

/** @param {string} element @param {string | number} value */
function scormSet(element, value) {
  const link = /** @type {ScormLink} */ (scormLink);
  scormCall(link.set, element, String(value));
}

function scormCommit() {
  const link = /** @type {ScormLink} */ (scormLink);
  scormCall(link.commit, '');
}

// A value the system may leave unset (as the mastery score): read without
// counting an empty one as a fault.
/** @param {string} element */
function scormOptional(element) {
  const link = /** @type {ScormLink} */ (scormLink);
  try {
    return String(link.api[link.get](element));
  } catch (e) {
    return '';
  }
}

// On load: the session starts, the attempt incomplete.
function ScormStart() {
  scormLink = linkToSystem();
  if (!scormLink) return;
  const link = scormLink;
  scormStarted = performance.now();
  scormCall(link.init, '');
  const mastery = scormOptional(link.mastery).trim();
  scormMastery = mastery !== '' && Number.isFinite(Number(mastery)) ? Number(mastery) : null;
  scormSet(link.status, 'incomplete');
  scormCommit();
  window.addEventListener('pagehide', () => scormFinish());
}

// Each accepted answer (question n's): one interaction, then a commit, so an
// answer given is never lost. The response and the verdict come from the core.
/** @param {number} n */
function ScormAnswered(n) {
  if (!scormLink) return;
  const link = scormLink;
  const answer = Quiz.Answered(n);
  if (!answer) return;
  const count = Number.parseInt(scormOptional(`${link.interactions}._count`), 10);
  const at = `${link.interactions}.${Number.isFinite(count) ? count : n - 1}`;
  const q = Quiz.Question(n);
  scormSet(`${at}.id`, `q${String(n).padStart(2, '0')}`);
  scormSet(`${at}.type`, 'choice');
  scormSet(`${at}.${link.response}`, answer.ticked.join(link.between));
  scormSet(`${at}.correct_responses.0.pattern`, answer.right.join(link.between));
  scormSet(`${at}.result`, answer.correct ? 'correct' : link.wrong);
  // 250 characters: what every system must keep of a description.
  if (link.v2004 && q) scormSet(`${at}.description`, [...q.text].slice(0, 250).join(''));
  scormCommit();
}

// Seconds as SCORM 1.2's HHHH:MM:SS.SS or SCORM 2004's PT#H#M#S.
/** @param {number} seconds @param {boolean} v2004 */
function sessionTime(seconds, v2004) {
  const centis = Math.round(seconds * 100);
  const h = Math.floor(centis / 360000);
  const m = Math.floor(centis / 6000) % 60;
  const s = (centis % 6000) / 100;
  if (v2004) return `PT${h}H${m}M${s.toFixed(2)}S`;
  const two = (/** @type {number} */ x) => String(x).padStart(2, '0');
  return `${String(h).padStart(4, '0')}:${two(m)}:${two(Math.floor(s))}.${two(centis % 100)}`;
}

// After the fiftieth answer, before the score box: the score as the box
// shows it, completed, passed or failed by the system's mastery score.
function ScormResults() {
  if (!scormLink) return;
  const link = scormLink;
  scormScoreText = Quiz.ScoreText();
  const shown = /(\d+)%$/.exec(scormScoreText);
  const raw = shown ? Number(shown[1]) : 0;
  const { got, total } = Quiz.CountScore();
  const scaled = total === 0 ? 0 : got / total;
  scormSet(`${link.score}.raw`, raw);
  scormSet(`${link.score}.min`, 0);
  scormSet(`${link.score}.max`, 100);
  if (link.v2004) {
    scormSet(`${link.score}.scaled`, Number(scaled.toFixed(7)));
    scormSet(link.status, 'completed');
    if (scormMastery !== null) scormSet('cmi.success_status', scaled >= scormMastery ? 'passed' : 'failed');
  } else {
    scormSet(link.status, scormMastery === null ? 'completed' : raw >= scormMastery ? 'passed' : 'failed');
  }
  scormSet(link.time, sessionTime((performance.now() - scormStarted) / 1000, link.v2004));
  scormCommit();
}

// The session's end, once: the window left or the attempt ended.
function scormFinish() {
  if (!scormLink || scormFinished) return;
  scormFinished = true;
  scormCall(scormLink.finish, '');
}

/** Whether the page reports to a learning system. */
function ScormActive() { return scormLink !== null; }

// Where the desktop program ends: inside a system the attempt ends there
// (the system starts the next one), and the page says so instead of drawing
// a fresh question 1. Returns false outside a system.
function ScormEnd() {
  if (!scormLink) return false;
  const answered = Quiz.CurQuestion() - 1;
  const complete = answered >= QuestionCount;
  scormFinish();
  let text;
  if (scormFaulty) {
    text = complete
      ? `Тест окончен, но результат НЕ передан в систему обучения.\rПокажите его учителю:\r${scormScoreText}`
      : 'Тест прерван, и ответы НЕ переданы в систему обучения.\rСообщите об этом учителю.';
  } else {
    text = complete
      ? `Тест окончен. Результат передан в систему обучения.\r${scormScoreText}`
      : answered === 0 ? 'Тест прерван до первого ответа. В систему обучения передано, что он не завершён.'
        : `Тест прерван после ${answered} из ${QuestionCount} вопросов. Данные ответы переданы в систему обучения.`;
  }
  showEnded(text);
  return true;
}

/** @param {string} text */
function showEnded(text) {
  const form1 = byId('Form1');
  form1.inert = false;
  form1.hidden = true;
  const ended = byId('Ended');
  ended.textContent = text.split('\r').join('\n');
  byId('EndedWindow').hidden = false;
  ended.focus();
  setState('ended');
}
