// The learning system (LMS) the page was launched from, if any: its SCORM
// run-time API (SCORM 2004's API_1484_11 or SCORM 1.2's API), found in a
// parent window or the opener's, hears the start, each accepted answer, the
// score and the end. Without one the page calls nothing and this file does
// nothing. A call the system refuses never stops the student; it is told on
// the results window and in the closing message, with the score on screen.
// A second launch of the same attempt continues it where it was left; one of
// an attempt that is over (review, or already completed), or one that must
// not count (browse, no-credit), is read only: nothing is set or committed.
'use strict';

/**
 * One version's calls and element names.
 * @typedef {{
 *   api: any, v2004: boolean,
 *   init: string, finish: string, get: string, set: string, commit: string, lastError: string,
 *   status: string, interactions: string, response: string, wrong: string, between: string,
 *   mastery: string, time: string, score: string,
 *   mode: string, credit: string, entry: string, suspend: string, location: string, exit: string, exitDone: string,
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
// What this launch does with the attempt: 'record' it (a fresh one, or one
// resumed), 'browse' it (the quiz runs, nothing recorded), show it as 'over'
// (review), or show a 'fault' in what the system holds; 'pending' while
// stored answers wait for the core to be checked (nothing is written then).
/** @type {'record' | 'pending' | 'browse' | 'over' | 'fault'} */
let scormRole = 'record';
/** The attempt as the system handed it over, read at the start. */
let scormStored = { suspend: '', location: '', count: 0 };
/** One character for each answer given in the attempt (suspendData). */
let scormMasks = '';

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
      mode: 'cmi.mode', credit: 'cmi.credit', entry: 'cmi.entry', suspend: 'cmi.suspend_data', location: 'cmi.location',
      exit: 'cmi.exit', exitDone: 'normal',
    };
  }
  const api12 = findApi('API');
  if (api12 && typeof api12.LMSInitialize === 'function') {
    return {
      api: api12, v2004: false,
      init: 'LMSInitialize', finish: 'LMSFinish', get: 'LMSGetValue', set: 'LMSSetValue', commit: 'LMSCommit', lastError: 'LMSGetLastError',
      status: 'cmi.core.lesson_status', interactions: 'cmi.interactions', response: 'student_response',
      wrong: 'wrong', between: ',', mastery: 'cmi.student_data.mastery_score', time: 'cmi.core.session_time', score: 'cmi.core.score',
      mode: 'cmi.core.lesson_mode', credit: 'cmi.core.credit', entry: 'cmi.core.entry', suspend: 'cmi.suspend_data',
      location: 'cmi.core.lesson_location', exit: 'cmi.core.exit', exitDone: '',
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

// The attempt's state in cmi.suspend_data: "HQ1:", the bank's fingerprint
// (8 hex digits), ":", then one character for each answer given, question 1
// first: its ticks as a mask (bit k-1 for option k, 1..31) in base 32.
const SUSPEND_MARK = 'HQ1';
const SUSPEND_FORMAT = new RegExp(`^${SUSPEND_MARK}:([0-9a-f]{8}):([1-9A-V]{0,50})$`);
/** @param {number} mask */
function maskChar(mask) { return mask.toString(32).toUpperCase(); }
function suspendData() { return `${SUSPEND_MARK}:${Quiz.BankPrint()}:${scormMasks}`; }

// The answers the stored attempt holds, or why they cannot be taken back in:
// the page's own format, this bank, each answer within its question, as many
// as the interactions stored, the location the next question.
/** @returns {{ masks: number[] } | { fault: string }} */
function storedAnswers() {
  const { suspend, location, count } = scormStored;
  if (suspend === '') return count === 0 ? { masks: [] } : { fault: `${count} interactions and no suspend data` };
  const m = SUSPEND_FORMAT.exec(suspend);
  if (!m) return { fault: `suspend data not of this page: ${suspend.slice(0, 80)}` };
  if (m[1] !== Quiz.BankPrint()) return { fault: `suspend data of another bank: ${m[1]}` };
  const masks = [...m[2]].map((c) => Number.parseInt(c, 32));
  for (let i = 0; i < masks.length; ++i) {
    const q = Quiz.Question(i + 1);
    if (!q || masks[i] >= 1 << q.count) return { fault: `answer ${i + 1} past its question's options` };
  }
  if (masks.length !== count) return { fault: `${masks.length} answers, ${count} interactions` };
  if (location !== '' && location !== String(Math.min(masks.length + 1, QuestionCount)))
    return { fault: `location ${location} after ${masks.length} answers` };
  return { masks };
}

// On load: the session starts and the attempt's state is read. A fresh
// attempt is made incomplete at once; one with answers stored waits for the
// core (ScormRestore).
function ScormStart() {
  scormLink = linkToSystem();
  if (!scormLink) return;
  const link = scormLink;
  scormStarted = performance.now();
  scormCall(link.init, '');
  const mastery = scormOptional(link.mastery).trim();
  scormMastery = mastery !== '' && Number.isFinite(Number(mastery)) ? Number(mastery) : null;
  const mode = scormOptional(link.mode);
  const credit = scormOptional(link.credit);
  const status = scormOptional(link.status);
  const count = Number.parseInt(scormOptional(`${link.interactions}._count`), 10);
  scormStored = { suspend: scormOptional(link.suspend), location: scormOptional(link.location), count: Number.isFinite(count) ? count : 0 };
  if (mode === 'review' || ['completed', 'passed', 'failed'].includes(status)) scormRole = 'over';
  else if (mode === 'browse' || credit === 'no-credit') scormRole = 'browse';
  else if (scormStored.suspend !== '' || scormStored.count > 0) scormRole = 'pending';
  else {
    scormSet(link.status, 'incomplete');
    scormCommit();
  }
  window.addEventListener('pagehide', () => scormFinish());
}

// Once the core has loaded the bank, before the first question is drawn:
// the stored answers of the attempt taken back in (resumed, or shown over),
// or the fault in them told. Returns whether the run moved past question 1.
// The core takes answers back in once a page only: spent here in every case.
function ScormRestore() {
  const stored = scormLink && scormRole !== 'browse' ? storedAnswers() : { masks: [] };
  const masks = 'masks' in stored ? stored.masks : [];
  const taken = Quiz.RestoreAnswers(masks);
  if (!scormLink) return false;
  if ('fault' in stored || !taken) {
    console.warn(`SCORM: the stored attempt: ${'fault' in stored ? stored.fault : 'refused by the core'}`);
    scormRole = 'fault';
    scormFinish();
    showEnded('Сохранённую попытку нельзя продолжить: данные о ней в системе обучения не подходят к этому тесту.\r'
      + 'Ничего не записано. Покажите это сообщение учителю.');
    return true;
  }
  scormMasks = masks.map(maskChar).join('');
  if (scormRole === 'pending') scormRole = 'record';
  if (scormRole === 'over') {
    scormFinish();
    showEnded(masks.length < QuestionCount ? `Эта попытка уже закрыта: в ней ответов ${masks.length} из ${QuestionCount}. Ничего не записывается.`
      : ['Эта попытка уже завершена. Её результат:', Quiz.ScoreText(),
        ...(Quiz.MissedLines().length ? ['Неправильно отвеченные вопросы:', ...Quiz.MissedLines()] : ['Неправильно отвеченных вопросов нет.']),
        'Пройти тест ещё раз можно в новой попытке, которую начинает система обучения.'].join('\r'));
    return true;
  }
  if (scormRole === 'browse') showScormNote('Режим просмотра: ответы не записываются в систему обучения.');
  else if (masks.length > 0) {
    scormSet(scormLink.status, 'incomplete');
    scormCommit();
    showScormNote(`Попытка продолжается с вопроса №${Math.min(masks.length + 1, QuestionCount)}: данные ответы сохранены.`);
  }
  return masks.length > 0;
}

/** @param {string} text */
function showScormNote(text) {
  const note = byId('ScormNote');
  note.textContent = text;
  note.hidden = false;
  FormResize();
}

/** Whether the page sets values in the system: not in review, browse or after a fault. */
function scormRecords() { return scormLink !== null && scormRole === 'record'; }

// Each accepted answer (question n's): one interaction, then a commit, so an
// answer given is never lost. The response and the verdict come from the core.
/** @param {number} n */
function ScormAnswered(n) {
  if (!scormLink || !scormRecords()) return;
  const link = scormLink;
  const answer = Quiz.Answered(n);
  if (!answer) return;
  scormMasks += maskChar(answer.ticked.reduce((mask, k) => mask | (1 << (k - 1)), 0));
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
  // Where a second launch continues: the answers so far, the next question.
  scormSet(link.suspend, suspendData());
  if (n < QuestionCount) scormSet(link.location, n + 1);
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
  if (!scormRecords()) return;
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
  scormSet(link.exit, link.exitDone);
  setSessionTime();
  scormCommit();
}

function setSessionTime() {
  const link = /** @type {ScormLink} */ (scormLink);
  scormSet(link.time, sessionTime((performance.now() - scormStarted) / 1000, link.v2004));
}

// The session's end, once: the window left or the attempt ended. A recorded
// session tells its time, and whether the attempt is left to be resumed
// (suspend) or over (normal, or 1.2's empty exit).
function scormFinish() {
  if (!scormLink || scormFinished) return;
  scormFinished = true;
  if (scormRecords()) {
    scormSet(scormLink.exit, Quiz && Quiz.CurQuestion() > QuestionCount ? scormLink.exitDone : 'suspend');
    setSessionTime();
  }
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
  if (!scormRecords()) {
    text = complete ? `Тест окончен. Результат не записан: попытка открыта в режиме просмотра.\r${scormScoreText}`
      : 'Тест прерван. Ничего не записано: попытка открыта в режиме просмотра.';
  } else if (scormFaulty) {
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
