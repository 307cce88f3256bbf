// The calls a page made to a learning system's SCORM run-time, held against
// each version's data model as the run-time books define it: the element
// names (interactions by index), who may read and who may write each, the
// vocabularies, number and time formats, identifiers, string lengths, the
// choice response format, and an interaction's order (a new one at the next
// index, after those the system holds; in 2004 its id first and its type
// before its responses). A strict
// system refuses what breaks these; a lenient player (scorm-again) mends
// some of it quietly, so the calls are read as the page made them.
//   modelFaults('1.2' | '2004', calls) -> ['what is wrong', ...]
// A call is [method, ...arguments, result], as the test player logs it.

const length = (s) => [...s].length;
const fits = (max) => (s) => (length(s) <= max ? null : `longer than ${max} characters (${length(s)})`);
const oneOf = (...words) => (s) => (words.includes(s) ? null : `not one of ${words.map((w) => JSON.stringify(w)).join(', ')}`);
const matches = (re, what) => (s) => (re.test(s) ? null : `not ${what}`);
const all = (...checks) => (s) => {
  for (const c of checks) {
    const fault = c(s);
    if (fault) return fault;
  }
  return null;
};
const either = (a, b, what) => (s) => (a(s) === null || b(s) === null ? null : `not ${what}`);
const within = (low, high) => (s) => (Number(s) >= low && Number(s) <= high ? null : `outside ${low}..${high}`);
const unique = (between) => (s) => (new Set(s.split(between)).size === s.split(between).length ? null : 'an identifier twice');

// ---- SCORM 1.2 ----------------------------------------------------------------

const decimal12 = matches(/^-?\d+(\.\d+)?$/, 'a CMIDecimal');
const score12 = either(oneOf(''), all(decimal12, within(0, 100)), 'a CMIDecimal in 0..100 or blank');
// HHHH:MM:SS.SS: two to four digits of hours, seconds with one or two decimals.
const timespan12 = matches(/^\d{2,4}:[0-5]\d:[0-5]\d(\.\d{1,2})?$/, 'a CMITimespan (HHHH:MM:SS.SS)');
const time12 = matches(/^([01]\d|2[0-3]):[0-5]\d:[0-5]\d(\.\d{1,2})?$/, 'a CMITime (HH:MM:SS.SS)');
const identifier12 = matches(/^[\x21-\x7e]{1,255}$/, 'a CMIIdentifier (1 to 255 printable characters, no space)');
const integer12 = (low, high) => all(matches(/^-?\d+$/, 'a CMISInteger'), within(low, high));
const status12 = ['passed', 'completed', 'failed', 'incomplete', 'browsed'];
const types12 = ['true-false', 'choice', 'fill-in', 'matching', 'performance', 'sequencing', 'likert', 'numeric'];
// A choice response: single characters 0-9 or a-z, comma-separated, each once
// (braces: all of them, in any order).
const choice12 = all(fits(255), matches(/^(\{[0-9a-z](,[0-9a-z])*\}|[0-9a-z](,[0-9a-z])*)$/, 'a choice response (a,b,c)'),
  (s) => unique(',')(s.replace(/[{}]/g, '')));

// [element, access, value check]; n stands for an index.
const model12 = [
  ['cmi._children', 'r'], ['cmi._version', 'r'],
  ['cmi.core._children', 'r'], ['cmi.core.student_id', 'r'], ['cmi.core.student_name', 'r'],
  ['cmi.core.lesson_location', 'rw', fits(255)],
  ['cmi.core.credit', 'r'],
  // A content object may not set "not attempted": only the system starts there.
  ['cmi.core.lesson_status', 'rw', oneOf(...status12)],
  ['cmi.core.entry', 'r'],
  ['cmi.core.score._children', 'r'],
  ['cmi.core.score.raw', 'rw', score12], ['cmi.core.score.max', 'rw', score12], ['cmi.core.score.min', 'rw', score12],
  ['cmi.core.total_time', 'r'], ['cmi.core.lesson_mode', 'r'],
  ['cmi.core.exit', 'w', oneOf('time-out', 'suspend', 'logout', '')],
  ['cmi.core.session_time', 'w', timespan12],
  ['cmi.suspend_data', 'rw', fits(4096)], ['cmi.launch_data', 'r'],
  ['cmi.comments', 'rw', fits(4096)], ['cmi.comments_from_lms', 'r'],
  ['cmi.objectives._children', 'r'], ['cmi.objectives._count', 'r'],
  ['cmi.objectives.n.id', 'rw', identifier12],
  ['cmi.objectives.n.score._children', 'r'],
  ['cmi.objectives.n.score.raw', 'rw', score12], ['cmi.objectives.n.score.max', 'rw', score12], ['cmi.objectives.n.score.min', 'rw', score12],
  ['cmi.objectives.n.status', 'rw', oneOf(...status12, 'not attempted')],
  ['cmi.student_data._children', 'r'], ['cmi.student_data.mastery_score', 'r'],
  ['cmi.student_data.max_time_allowed', 'r'], ['cmi.student_data.time_limit_action', 'r'],
  ['cmi.student_preference._children', 'r'],
  ['cmi.student_preference.audio', 'rw', integer12(-1, 100)],
  ['cmi.student_preference.language', 'rw', fits(255)],
  ['cmi.student_preference.speed', 'rw', integer12(-100, 100)],
  ['cmi.student_preference.text', 'rw', integer12(-1, 1)],
  ['cmi.interactions._children', 'r'], ['cmi.interactions._count', 'r'],
  ['cmi.interactions.n.id', 'w', identifier12],
  ['cmi.interactions.n.objectives._count', 'r'],
  ['cmi.interactions.n.objectives.n.id', 'w', identifier12],
  ['cmi.interactions.n.time', 'w', time12],
  ['cmi.interactions.n.type', 'w', oneOf(...types12)],
  ['cmi.interactions.n.correct_responses._count', 'r'],
  ['cmi.interactions.n.correct_responses.n.pattern', 'w', 'response'],
  ['cmi.interactions.n.weighting', 'w', decimal12],
  ['cmi.interactions.n.student_response', 'w', 'response'],
  ['cmi.interactions.n.result', 'w', either(oneOf('correct', 'wrong', 'unanticipated', 'neutral'), decimal12,
    '"correct", "wrong", "unanticipated", "neutral" or a CMIDecimal')],
  ['cmi.interactions.n.latency', 'w', timespan12],
];

// ---- SCORM 2004 4th Edition -------------------------------------------------------

// real(10,7): a decimal number, at most ten digits before the point and seven
// after it (what a system is bound to keep).
const real = matches(/^-?\d{1,10}(\.\d{1,7})?$/, 'a real(10,7)');
const realIn = (low, high) => all(real, within(low, high));
// timeinterval(second,10,2): P[nY][nM][nD][T[nH][nM][n[.nn]S]], at least one
// part, T only before a time part, seconds to hundredths.
const timeinterval = (s) => {
  const m = /^P(\d+Y)?(\d+M)?(\d+D)?(T(\d+H)?(\d+M)?(\d+(\.\d{1,2})?S)?)?$/.exec(s);
  if (!m || s === 'P' || m[4] === 'T') return 'not a timeinterval (P[nY][nM][nD][T[nH][nM][n.nnS]])';
  return null;
};
// time(second,10,0): YYYY[-MM[-DD[Thh[:mm[:ss[.s[TZD]]]]]]].
const time2004 = matches(/^\d{4}(-\d{2}(-\d{2}(T\d{2}(:\d{2}(:\d{2}(\.\d{1,2})?)?)?(Z|[+-]\d{2}(:\d{2})?)?)?)?)?$/,
  'a time(second,10,0)');
// Identifiers are URIs (RFC 3986's characters), none empty.
const uri = /^([A-Za-z0-9\-._~:/?#[\]@!$&'()*+,;=]|%[0-9A-Fa-f]{2})+$/;
const longIdentifier = all(fits(4000), matches(uri, 'a long_identifier_type (a URI)'));
const shortIdentifier = all(fits(250), matches(uri, 'a short_identifier_type (a URI)'));
// localized_string_type: an optional {lang=...} and the text, the text within its length.
const localized = (max) => (s) => fits(max)(s.replace(/^\{lang=[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*\}/, ''));
const completion = ['completed', 'incomplete', 'not attempted', 'unknown'];
const success = ['passed', 'failed', 'unknown'];
const types2004 = ['true-false', 'choice', 'fill-in', 'long-fill-in', 'likert', 'matching', 'performance', 'sequencing', 'numeric', 'other'];
// A choice response: short identifiers joined by [,], each once.
const choice2004 = (s) => (s === '' ? null
  : s.split('[,]').map(shortIdentifier).find(Boolean) || unique('[,]')(s));
const navRequest = matches(/^(continue|previous|exit|exitAll|abandon|abandonAll|suspendAll|_none_|\{target=[^}\s]+\}(choice|jump))$/,
  'a navigation request');

const model2004 = [
  ['cmi._version', 'r'],
  ['cmi.comments_from_learner._children', 'r'], ['cmi.comments_from_learner._count', 'r'],
  ['cmi.comments_from_learner.n.comment', 'rw', localized(4000)],
  ['cmi.comments_from_learner.n.location', 'rw', fits(250)],
  ['cmi.comments_from_learner.n.timestamp', 'rw', time2004],
  ['cmi.comments_from_lms._children', 'r'], ['cmi.comments_from_lms._count', 'r'],
  ['cmi.comments_from_lms.n.comment', 'r'], ['cmi.comments_from_lms.n.location', 'r'], ['cmi.comments_from_lms.n.timestamp', 'r'],
  ['cmi.completion_status', 'rw', oneOf(...completion)],
  ['cmi.completion_threshold', 'r'], ['cmi.credit', 'r'], ['cmi.entry', 'r'],
  ['cmi.exit', 'w', oneOf('time-out', 'suspend', 'logout', 'normal', '')],
  ['cmi.interactions._children', 'r'], ['cmi.interactions._count', 'r'],
  ['cmi.interactions.n.id', 'rw', longIdentifier],
  ['cmi.interactions.n.type', 'rw', oneOf(...types2004)],
  ['cmi.interactions.n.objectives._count', 'r'],
  ['cmi.interactions.n.objectives.n.id', 'rw', longIdentifier],
  ['cmi.interactions.n.timestamp', 'rw', time2004],
  ['cmi.interactions.n.correct_responses._count', 'r'],
  ['cmi.interactions.n.correct_responses.n.pattern', 'rw', 'response'],
  ['cmi.interactions.n.weighting', 'rw', real],
  ['cmi.interactions.n.learner_response', 'rw', 'response'],
  ['cmi.interactions.n.result', 'rw', either(oneOf('correct', 'incorrect', 'unanticipated', 'neutral'), real,
    '"correct", "incorrect", "unanticipated", "neutral" or a real(10,7)')],
  ['cmi.interactions.n.latency', 'rw', timeinterval],
  ['cmi.interactions.n.description', 'rw', localized(250)],
  ['cmi.launch_data', 'r'], ['cmi.learner_id', 'r'], ['cmi.learner_name', 'r'],
  ['cmi.learner_preference._children', 'r'],
  ['cmi.learner_preference.audio_level', 'rw', realIn(0, Infinity)],
  ['cmi.learner_preference.language', 'rw', either(oneOf(''), matches(/^[A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*$/, ''), 'a language code')],
  ['cmi.learner_preference.delivery_speed', 'rw', realIn(0, Infinity)],
  ['cmi.learner_preference.audio_captioning', 'rw', oneOf('-1', '0', '1')],
  ['cmi.location', 'rw', fits(1000)],
  ['cmi.max_time_allowed', 'r'], ['cmi.mode', 'r'],
  ['cmi.objectives._children', 'r'], ['cmi.objectives._count', 'r'],
  ['cmi.objectives.n.id', 'rw', longIdentifier],
  ['cmi.objectives.n.score._children', 'r'],
  ['cmi.objectives.n.score.scaled', 'rw', realIn(-1, 1)],
  ['cmi.objectives.n.score.raw', 'rw', real], ['cmi.objectives.n.score.min', 'rw', real], ['cmi.objectives.n.score.max', 'rw', real],
  ['cmi.objectives.n.success_status', 'rw', oneOf(...success)],
  ['cmi.objectives.n.completion_status', 'rw', oneOf(...completion)],
  ['cmi.objectives.n.progress_measure', 'rw', realIn(0, 1)],
  ['cmi.objectives.n.description', 'rw', localized(250)],
  ['cmi.progress_measure', 'rw', realIn(0, 1)],
  ['cmi.scaled_passing_score', 'r'],
  ['cmi.score._children', 'r'],
  ['cmi.score.scaled', 'rw', realIn(-1, 1)],
  ['cmi.score.raw', 'rw', real], ['cmi.score.min', 'rw', real], ['cmi.score.max', 'rw', real],
  ['cmi.session_time', 'w', timeinterval],
  ['cmi.success_status', 'rw', oneOf(...success)],
  ['cmi.suspend_data', 'rw', fits(64000)],
  ['cmi.time_limit_action', 'r'], ['cmi.total_time', 'r'],
  ['adl.nav.request', 'rw', navRequest],
  ['adl.nav.request_valid.continue', 'r'], ['adl.nav.request_valid.previous', 'r'],
  ['adl.nav.request_valid.choice.{target=*}', 'r'], ['adl.nav.request_valid.jump.{target=*}', 'r'],
  ['adl.data._children', 'r'], ['adl.data._count', 'r'], ['adl.data.n.id', 'r'], ['adl.data.n.store', 'rw', fits(64000)],
];

const versions = {
  '1.2': {
    model: model12, responses: { choice: choice12 }, interactionFirst: null,
    init: 'LMSInitialize', finish: 'LMSFinish', get: 'LMSGetValue', set: 'LMSSetValue', commit: 'LMSCommit',
    others: ['LMSGetLastError', 'LMSGetErrorString', 'LMSGetDiagnostic'],
  },
  '2004': {
    model: model2004, responses: { choice: choice2004 }, interactionFirst: 'id',
    init: 'Initialize', finish: 'Terminate', get: 'GetValue', set: 'SetValue', commit: 'Commit',
    others: ['GetLastError', 'GetErrorString', 'GetDiagnostic'],
  },
};

// An element's name as a pattern: n an index, {target=*} any target.
const elements = Object.fromEntries(Object.entries(versions).map(([v, { model }]) => [v, model.map(([name, access, check]) => ({
  name, access, check,
  re: new RegExp(`^${name.replace(/[.]/g, '\\.').replace(/\\\.n\\\./g, '\\.(\\d+)\\.').replace(/\\\.n$/, '\\.(\\d+)')
    .replace('{target=*}', '\\{target=[^}]+\\}')}$`),
}))]));

function lookUp(version, element) {
  for (const e of elements[version]) {
    const m = e.re.exec(element);
    if (m) return { ...e, indices: m.slice(1).map(Number) };
  }
  return null;
}

export function modelFaults(version, calls) {
  const v = versions[version];
  const faults = [];
  const fault = (i, call, what) => faults.push(`call ${i} ${call[0]}(${call.slice(1, -1).map((a) => JSON.stringify(a)).join(', ')}): ${what}`);
  let session = 'before';
  // Per interaction index: the fields set so far, its type.
  const interactions = [];
  calls.forEach((call, i) => {
    const [method, ...rest] = call;
    const args = rest.slice(0, -1);
    if (method === v.init || method === v.finish || method === v.commit) {
      if (args.length !== 1 || args[0] !== '') fault(i, call, 'its argument must be ""');
      if (method === v.init) session = session === 'before' ? 'open' : (fault(i, call, 'a second Initialize'), session);
      else if (session !== 'open') fault(i, call, `outside the session (${session === 'before' ? 'before Initialize' : 'after Terminate'})`);
      else if (method === v.finish) session = 'after';
      return;
    }
    if (v.others.includes(method)) return;
    if (method !== v.get && method !== v.set) {
      fault(i, call, 'no such call');
      return;
    }
    if (session !== 'open') fault(i, call, `outside the session (${session === 'before' ? 'before Initialize' : 'after Terminate'})`);
    const [element, value] = args;
    const e = lookUp(version, element);
    if (!e) {
      fault(i, call, 'no such element');
      return;
    }
    if (method === v.get) {
      if (e.access === 'w') fault(i, call, 'write-only, read');
      // Interactions the system holds already (a resumed attempt's): the
      // next one goes after them.
      const held = Number(call[call.length - 1]);
      if (element === 'cmi.interactions._count' && Number.isInteger(held))
        while (interactions.length < held) interactions.push({ fields: new Set(), type: null, stored: true });
      return;
    }
    if (e.access === 'r') {
      fault(i, call, 'read-only, set');
      return;
    }
    if (call[call.length - 1] !== 'true') fault(i, call, `refused (${call[call.length - 1]})`);
    if (typeof value !== 'string') {
      fault(i, call, 'the value not a string');
      return;
    }
    const inInteraction = /^cmi\.interactions\.\d+\./.test(element);
    let record = null;
    if (inInteraction) {
      const n = e.indices[0];
      if (n > interactions.length) fault(i, call, `interaction ${n} before interaction ${interactions.length}`);
      record = interactions[n] ??= { fields: new Set(), type: null };
      const field = element.replace(/^cmi\.interactions\.\d+\./, '');
      if (v.interactionFirst && !record.stored && !record.fields.has(v.interactionFirst) && field !== v.interactionFirst)
        fault(i, call, `set before the interaction's ${v.interactionFirst}`);
      if (/^(correct_responses\.\d+\.pattern|learner_response|student_response)$/.test(field) && version === '2004' && !record.type && !record.stored)
        fault(i, call, "set before the interaction's type");
      const k = /^correct_responses\.(\d+)\./.exec(field)?.[1];
      if (k !== undefined) {
        record.patterns ??= 0;
        if (Number(k) > record.patterns) fault(i, call, `correct response ${k} before correct response ${record.patterns}`);
        else if (Number(k) === record.patterns) record.patterns += 1;
      }
      record.fields.add(field);
      if (field === 'type') record.type = value;
    }
    const check = e.check === 'response' ? v.responses[record?.type] : e.check;
    const wrong = check ? check(value) : null;
    if (wrong) fault(i, call, wrong);
  });
  return faults;
}
