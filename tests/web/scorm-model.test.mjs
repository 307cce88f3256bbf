// The data model checker the SCORM runs use (scorm-model.mjs), on sessions
// written here: a session as the page makes it passes, and each value or
// call a strict learning system refuses is found, by what the books say.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { modelFaults } from './scorm-model.mjs';

// A session of one answer and a score, each call as the test player logs it.
const sessions = {
  '1.2': [
    ['LMSInitialize', '', 'true'],
    ['LMSGetValue', 'cmi.student_data.mastery_score', '70'],
    ['LMSSetValue', 'cmi.core.lesson_status', 'incomplete', 'true'],
    ['LMSCommit', '', 'true'],
    ['LMSGetValue', 'cmi.interactions._count', '0'],
    ['LMSSetValue', 'cmi.interactions.0.id', 'q01', 'true'],
    ['LMSSetValue', 'cmi.interactions.0.type', 'choice', 'true'],
    ['LMSSetValue', 'cmi.interactions.0.student_response', '1,3', 'true'],
    ['LMSSetValue', 'cmi.interactions.0.correct_responses.0.pattern', '2', 'true'],
    ['LMSSetValue', 'cmi.interactions.0.result', 'wrong', 'true'],
    ['LMSGetLastError', '0'],
    ['LMSSetValue', 'cmi.core.score.raw', '70', 'true'],
    ['LMSSetValue', 'cmi.core.score.min', '0', 'true'],
    ['LMSSetValue', 'cmi.core.score.max', '100', 'true'],
    ['LMSSetValue', 'cmi.core.lesson_status', 'passed', 'true'],
    ['LMSSetValue', 'cmi.core.session_time', '0000:01:05.25', 'true'],
    ['LMSCommit', '', 'true'],
    ['LMSFinish', '', 'true'],
    ['LMSGetLastError', '0'],
  ],
  '2004': [
    ['Initialize', '', 'true'],
    ['GetValue', 'cmi.scaled_passing_score', ''],
    ['SetValue', 'cmi.completion_status', 'incomplete', 'true'],
    ['Commit', '', 'true'],
    ['GetValue', 'cmi.interactions._count', '0'],
    ['SetValue', 'cmi.interactions.0.id', 'q01', 'true'],
    ['SetValue', 'cmi.interactions.0.type', 'choice', 'true'],
    ['SetValue', 'cmi.interactions.0.learner_response', '1[,]3', 'true'],
    ['SetValue', 'cmi.interactions.0.correct_responses.0.pattern', '2', 'true'],
    ['SetValue', 'cmi.interactions.0.result', 'incorrect', 'true'],
    ['SetValue', 'cmi.interactions.0.description', 'Кто крестил Русь?', 'true'],
    ['SetValue', 'cmi.score.raw', '33', 'true'],
    ['SetValue', 'cmi.score.min', '0', 'true'],
    ['SetValue', 'cmi.score.max', '100', 'true'],
    ['SetValue', 'cmi.score.scaled', '0.3333333', 'true'],
    ['SetValue', 'cmi.completion_status', 'completed', 'true'],
    ['SetValue', 'cmi.success_status', 'failed', 'true'],
    ['SetValue', 'cmi.session_time', 'PT0H1M5.25S', 'true'],
    ['Commit', '', 'true'],
    ['Terminate', '', 'true'],
  ],
};

// Edits of a session: a value set changed, a call put before another's (or
// first, or last).
const at = (calls, element) => {
  const i = calls.findIndex((c) => c[1] === element || (c[0] === element && !/Value$/.test(c[0])));
  assert.ok(i >= 0, `no call on ${element}`);
  return i;
};
const value = (element, v) => (calls) => { calls[at(calls, element)][2] = v; };
const before = (element, call) => (calls) => { calls.splice(element === null ? 0 : at(calls, element), 0, call); };
const refusedBy = (element) => (calls) => { calls[at(calls, element)][3] = 'false'; };
const last = (call) => (calls) => { calls.push(call); };
const edited = (version, edit) => {
  const calls = sessions[version].map((c) => [...c]);
  edit(calls);
  return calls;
};
const set = (version, element, v) => [version === '2004' ? 'SetValue' : 'LMSSetValue', element, v, 'true'];

test('a session as the page makes it, and other values the books allow', () => {
  for (const version of ['1.2', '2004']) assert.deepEqual(modelFaults(version, sessions[version]), [], version);
  const allowed = {
    '1.2': [
      ['cmi.core.session_time', '12:34:56'], ['cmi.core.session_time', '9999:59:59.9'],
      ['cmi.interactions.0.result', '-0.5'], ['cmi.interactions.0.result', 'neutral'],
      ['cmi.interactions.0.student_response', '{a,b,c}'], ['cmi.core.score.raw', ''], ['cmi.core.score.raw', '99.5'], ['cmi.core.score.raw', '0.7'],
      ['cmi.suspend_data', 'x'.repeat(4096)], ['cmi.core.exit', ''],
    ],
    '2004': [
      ['cmi.session_time', 'PT5S'], ['cmi.session_time', 'P1DT2H'], ['cmi.session_time', 'P0Y3M'], ['cmi.session_time', 'PT0.25S'],
      ['cmi.interactions.0.result', '0.5'], ['cmi.score.scaled', '-1'], ['cmi.score.raw', '1234567890.1234567'],
      ['cmi.interactions.0.description', '{lang=ru}' + 'я'.repeat(250)], ['cmi.interactions.0.description', '𝔸'.repeat(250)],
      ['cmi.interactions.0.learner_response', 'urn:hq:a[,]b'], ['cmi.exit', 'normal'],
    ],
  };
  for (const [version, cases] of Object.entries(allowed))
    for (const [element, v] of cases)
      assert.deepEqual(modelFaults(version, edited(version, sessions[version].some((c) => c[1] === element) ? value(element, v)
        : before(version === '2004' ? 'Terminate' : 'LMSFinish', set(version, element, v)))), [], `${version} ${element} = ${v}`);
});

// [version, what, the session's edit, the fault expected].
const refused = [
  ['1.2', 'a wrong answer as 2004 says it', value('cmi.interactions.0.result', 'incorrect'), /"wrong".*or a CMIDecimal/],
  ['1.2', 'a result out of the vocabulary', value('cmi.interactions.0.result', 'right'), /"wrong".*or a CMIDecimal/],
  ['1.2', "a session time in 2004's form", value('cmi.core.session_time', 'PT1M5S'), /CMITimespan/],
  ['1.2', 'a session time with one digit of hours', value('cmi.core.session_time', '0:01:05'), /CMITimespan/],
  ['1.2', 'a session time to thousandths', value('cmi.core.session_time', '00:01:05.125'), /CMITimespan/],
  ['1.2', 'a session time of 60 minutes', value('cmi.core.session_time', '00:60:00'), /CMITimespan/],
  ['1.2', 'a raw score above 100', value('cmi.core.score.raw', '101'), /CMIDecimal in 0\.\.100/],
  ['1.2', 'a raw score with a percent sign', value('cmi.core.score.raw', '70%'), /CMIDecimal/],
  ['1.2', 'status "not attempted" set by the content', value('cmi.core.lesson_status', 'not attempted'), /not one of/],
  ['1.2', "status in 2004's words", value('cmi.core.lesson_status', 'unknown'), /not one of/],
  ['1.2', "a choice response in 2004's form", value('cmi.interactions.0.student_response', '1[,]3'), /choice response/],
  ['1.2', 'a choice response with an option twice', value('cmi.interactions.0.correct_responses.0.pattern', '2,2'), /twice/],
  ['1.2', 'an identifier with a space', value('cmi.interactions.0.id', 'q 01'), /CMIIdentifier/],
  ['1.2', 'suspend data over 4096 characters', before('LMSFinish', set('1.2', 'cmi.suspend_data', 'x'.repeat(4097))), /longer than 4096/],
  ['1.2', 'a read-only element set', before('LMSFinish', set('1.2', 'cmi.core.student_id', 'me')), /read-only, set/],
  ['1.2', 'the mastery score set', before('LMSFinish', set('1.2', 'cmi.student_data.mastery_score', '50')), /read-only, set/],
  ['1.2', 'a 2004 element', before('LMSFinish', set('1.2', 'cmi.completion_status', 'completed')), /no such element/],
  ['1.2', 'the session time read', before('LMSFinish', ['LMSGetValue', 'cmi.core.session_time', '']), /write-only, read/],
  ['1.2', 'an interaction skipped', before('cmi.interactions.0.id', set('1.2', 'cmi.interactions.1.id', 'q02')), /interaction 1 before interaction 0/],
  ['2004', 'a wrong answer as 1.2 says it', value('cmi.interactions.0.result', 'wrong'), /"incorrect".*or a real/],
  ['2004', "a session time in 1.2's form", value('cmi.session_time', '0000:01:05.25'), /timeinterval/],
  ['2004', 'a session time of P alone', value('cmi.session_time', 'P'), /timeinterval/],
  ['2004', 'a session time with an empty T', value('cmi.session_time', 'P1DT'), /timeinterval/],
  ['2004', 'a session time to thousandths', value('cmi.session_time', 'PT1.125S'), /timeinterval/],
  ['2004', 'a scaled score as a percent', value('cmi.score.scaled', '33'), /outside -1\.\.1/],
  ['2004', 'a scaled score to eight places', value('cmi.score.scaled', '0.33333333'), /real\(10,7\)/],
  ['2004', 'a scaled score in exponent form', value('cmi.score.scaled', '3.3e-1'), /real\(10,7\)/],
  ['2004', "success in completion's words", value('cmi.success_status', 'completed'), /not one of/],
  ['2004', "completion in success's words", value('cmi.completion_status', 'passed'), /not one of/],
  ['2004', 'a choice response with an option twice', value('cmi.interactions.0.learner_response', '1[,]1'), /twice/],
  ['2004', 'a choice response with an empty identifier', value('cmi.interactions.0.learner_response', '1[,]'), /short_identifier_type/],
  ['2004', 'an identifier with a space', value('cmi.interactions.0.id', 'q 01'), /long_identifier_type/],
  ['2004', 'a description over 250 characters', value('cmi.interactions.0.description', 'я'.repeat(251)), /longer than 250/],
  ['2004', 'the passing score set', before('Terminate', set('2004', 'cmi.scaled_passing_score', '0.5')), /read-only, set/],
  ['2004', 'a 1.2 element', before('Terminate', set('2004', 'cmi.core.lesson_status', 'completed')), /no such element/],
  ['2004', 'the session time read', before('Terminate', ['GetValue', 'cmi.session_time', '']), /write-only, read/],
  ['2004', "an interaction's field before its id", before('cmi.interactions.0.id', set('2004', 'cmi.interactions.0.type', 'choice')), /before the interaction's id/],
  ['2004', 'a response before the type', before('cmi.interactions.0.type', set('2004', 'cmi.interactions.0.learner_response', '1')), /before the interaction's type/],
  ['2004', 'a correct response skipped', before('cmi.interactions.0.correct_responses.0.pattern', set('2004', 'cmi.interactions.0.correct_responses.1.pattern', '2')),
    /correct response 1 before correct response 0/],
  ['2004', 'a value the player refused', refusedBy('cmi.score.raw'), /refused \(false\)/],
  ['2004', 'Commit with an argument', before('Terminate', ['Commit', 'now', 'true']), /argument must be ""/],
  ['2004', 'a value set after Terminate', last(set('2004', 'cmi.exit', 'normal')), /after Terminate/],
  ['2004', 'a value set before Initialize', before(null, set('2004', 'cmi.exit', 'normal')), /before Initialize/],
];

// A second launch: the system holds three interactions, the next is the 4th.
const resumed = (version, n) => (calls) => {
  calls[at(calls, 'cmi.interactions._count')][2] = '3';
  for (const c of calls) if (/^cmi\.interactions\.0\./.test(c[1] ?? '')) c[1] = c[1].replace('.0.', `.${n}.`);
};

test('a resumed attempt: the next interaction after those the system holds', () => {
  for (const version of ['1.2', '2004']) {
    assert.deepEqual(modelFaults(version, edited(version, resumed(version, 3))), [], version);
    const faults = modelFaults(version, edited(version, resumed(version, 4)));
    assert.ok(faults.length === 1 && /interaction 4 before interaction 3/.test(faults[0]), `${version}: ${JSON.stringify(faults)}`);
  }
});

test('what a strict system refuses is found', () => {
  for (const [version, what, edit, expected] of refused) {
    const faults = modelFaults(version, edited(version, edit));
    assert.ok(faults.length === 1 && expected.test(faults[0]), `${version}: ${what}: ${JSON.stringify(faults)}`);
  }
});
