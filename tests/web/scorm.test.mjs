// The SCORM packages inside a learning system, as a student takes the quiz
// there: a small HTTP server on 127.0.0.1 serves the unzipped packages and a
// test player page whose API object is scorm-again's (the LMS-side run-time
// that learning systems embed); scorm-again POSTs each commit back to the
// server, as a system's back end stores them. The page runs in an iframe of
// the player or in a pop-up window it opens, by keys and by mouse, SCORM 1.2
// and 2004, with and without a mastery score; what the server holds at the
// end is checked against the bank. Also: a run left half-way, a refused
// commit, a player with no API, and no key within reach of the page's globals.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, normalize, extname } from 'node:path';
import { loadBank, QuizModel, percent } from './bank.mjs';
import { modelFaults } from './scorm-model.mjs';
import { browsers, launch, newPage, pagePath, open, snapshot, waitState, pressAltV } from './browser.mjs';

const bank = loadBank();
const wait = Number(process.env.HQ_WAIT_MS || 30000);
const here = dirname(new URL(import.meta.url).pathname);

// ---- the system's side: packages, player pages, commits -------------------

const unpacked = mkdtempSync(join(tmpdir(), 'hq-scorm-run-'));
for (const v of ['12', '2004']) {
  const zip = join(dirname(pagePath), `history-quiz-scorm${v}.zip`);
  if (!existsSync(zip)) throw new Error(`no ${zip}: build it with scripts/build-web.sh`);
  execFileSync('unzip', ['-q', zip, '-d', join(unpacked, `pkg${v}`)]);
}
const runtime = join(here, 'node_modules/scorm-again/dist');
// The same packages with a pass mark of 40, as build-web.sh --pass-mark 40
// makes them: pkg12-pass40, pkg2004-pass40.
for (const v of ['12', '2004']) {
  const zip = join(unpacked, `pass40-${v}.zip`);
  execFileSync(process.execPath, [join(here, '../../src/web/scorm/package.js'), '--version', v === '12' ? '1.2' : '2004',
    '--page', join(unpacked, `pkg${v}`, 'history-quiz.html'), '--schemas', join(unpacked, `pkg${v}`), '--out', zip, '--pass-mark', '40']);
  execFileSync('unzip', ['-q', zip, '-d', join(unpacked, `pkg${v}-pass40`)]);
}

// Each run's player and what its server received, by run id.
const runs = new Map();
let server;
let origin;

// The player: scorm-again's API for the version, the mastery score given,
// commits flattened ({"cmi.core.lesson_status": ...}) to /commit/<id>, the
// one at Terminate marked ?final=true; every call the page makes logged.
function playerPage(run) {
  const v2004 = run.version === '2004';
  const api = v2004 ? 'Scorm2004API' : 'Scorm12API';
  // What the system holds of the attempt, for a second launch (storedAttempt).
  const initial = { ...run.stored, ...(run.mastery === undefined ? {}
    : v2004 ? { scaled_passing_score: String(run.mastery) } : { student_data: { mastery_score: String(run.mastery) } }) };
  const launchUrl = `${run.packageOrigin || ''}/${run.pkg || `pkg${v2004 ? '2004' : '12'}`}/history-quiz.html`;
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>player</title>
<script>
  // The player's own warnings and errors (its corrections of a value among them).
  window.playerLog = [];
  for (const level of ['warn', 'error']) {
    const real = console[level].bind(console);
    console[level] = (...args) => { window.playerLog.push(\`\${level}: \${args.map(String).join(' ')}\`); real(...args); };
  }
</script>
<script src="/runtime/${v2004 ? 'scorm2004' : 'scorm12'}.js"></script>
<script>
  const api = new ${api}({ lmsCommitUrl: '/commit/${run.id}', autocommit: false, dataCommitFormat: 'flattened',
    terminateCommitParam: 'final', logLevel: 3 });
  api.loadFromJSON(${JSON.stringify(initial)});
  window.calls = [];
  for (const name of ${JSON.stringify(v2004 ? ['Initialize', 'Terminate', 'GetValue', 'SetValue', 'Commit', 'GetLastError']
    : ['LMSInitialize', 'LMSFinish', 'LMSGetValue', 'LMSSetValue', 'LMSCommit', 'LMSGetLastError'])}) {
    const real = api[name].bind(api);
    api[name] = (...args) => { const r = real(...args); window.calls.push([name, ...args, r]); return r; };
  }
  ${run.noApi ? '' : `window.${v2004 ? 'API_1484_11' : 'API'} = api;`}
  window.launch = () => { window.sco = window.open('${launchUrl}', 'sco', 'width=640,height=480'); };
</script></head><body>
${run.where === 'popup' ? '<button id="launch" onclick="launch()">Launch</button>'
    : `<iframe id="sco" src="${launchUrl}" style="${run.frameStyle || 'width:640px;height:480px'};border:0"></iframe>`}
</body></html>`;
}

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.xml': 'text/xml', '.xsd': 'text/xml' };

before(async () => {
  server = createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const [, kind, rest] = /^\/([^/]+)\/(.*)$/.exec(url.pathname) || [];
    if (req.method === 'POST' && kind === 'commit') {
      const run = runs.get(rest);
      let body = '';
      req.on('data', (c) => { body += c; });
      req.on('end', () => {
        const n = run.commits.length;
        run.commits.push({ final: url.searchParams.get('final') === 'true', data: JSON.parse(body), refused: run.refuse === n });
        res.writeHead(run.refuse === n ? 500 : 200, { 'content-type': 'application/json' });
        res.end(JSON.stringify(run.refuse === n ? { result: false, errorCode: 101 } : { result: true, errorCode: 0 }));
      });
      return;
    }
    let file = null;
    if (kind === 'player') {
      const run = runs.get(rest.replace(/\.html$/, ''));
      if (run) {
        res.writeHead(200, { 'content-type': types['.html'] });
        res.end(playerPage(run));
        return;
      }
    } else if (kind === 'runtime') file = join(runtime, normalize(rest));
    else if (/^pkg[\w-]+$/.test(kind)) file = join(unpacked, kind, normalize(rest));
    if (file && !file.includes('..') && existsSync(file)) {
      res.writeHead(200, { 'content-type': types[extname(file)] || 'application/octet-stream' });
      res.end(readFileSync(file));
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  origin = `http://127.0.0.1:${server.address().port}`;
});

after(() => {
  server.close();
  rmSync(unpacked, { recursive: true, force: true });
});

async function until(what, get, ok) {
  const deadline = Date.now() + wait;
  let value;
  do {
    value = await get();
    if (ok(value)) return value;
    await new Promise((r) => setTimeout(r, 25));
  } while (Date.now() < deadline);
  assert.fail(`${what}: still ${JSON.stringify(value)?.slice(0, 2000)}`);
}

// ---- the student's side ------------------------------------------------------

let nextId = 0;

// Opens the player and the package in it: the page to drive (keys go to its
// `page`, the page's own document is `frame`) and the run's record.
async function start(browser, run) {
  run.id = `r${++nextId}`;
  run.commits = [];
  runs.set(run.id, run);
  const page = await newPage(browser, run.window || { width: 800, height: 600 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${run.playerOrigin || origin}/player/${run.id}.html`, { waitUntil: 'load' });
  let sco;
  if (run.where === 'popup') {
    const target = browser.waitForTarget((t) => t.type() === 'page' && /\/pkg[\w-]+\//.test(t.url()), { timeout: wait });
    await page.click('#launch');
    const popup = await (await target).page();
    popup.setDefaultTimeout(wait);
    popup.on('pageerror', (e) => errors.push(String(e)));
    await popup.bringToFront();
    sco = { page: popup, frame: popup.mainFrame() };
  } else {
    const frame = await until('the package in its frame', () => page.frames().find((f) => /\/pkg[\w-]+\//.test(f.url())), Boolean);
    sco = { page, frame };
  }
  // The browser's leave prompts, confirmed as a student would.
  const prompts = [];
  sco.page.on('dialog', async (dialog) => {
    prompts.push(dialog.type());
    await dialog.accept();
  });
  // A launch of an attempt that is over (or faulty) ends at its message.
  await waitState(sco.frame, run.opens || 'question');
  // A student clicks into the system's frame before typing in it.
  if (run.where === 'iframe' && run.way === 'keys' && !run.opens) await (await sco.frame.$('#Memo1')).click();
  return { run, player: page, ...sco, errors, prompts };
}

// Ticks and accepts, as a student does, by keys or by mouse.
async function tick(s, k) {
  if (s.run.way === 'keys') await s.page.keyboard.press(`Digit${k}`);
  else await (await s.frame.$(`#CheckBox${k}`)).click();
}
async function accept(s) {
  if (s.run.way === 'keys') await s.page.keyboard.press('Enter');
  else await (await s.frame.$('#Button2')).click();
}

// Answers questions until `last` by `pattern`, checking each is drawn.
async function answer(s, model, pattern, last) {
  while (model.current <= last) {
    const q = model.question;
    const caption = `Вопрос №${q.number}`;
    await until(`question ${q.number} drawn`, () => snapshot(s.frame), (snap) => snap.state === 'question' && snap.caption === caption);
    const ticks = pattern(q, q.number);
    for (const k of ticks) {
      await tick(s, k);
      model.toggle(k);
    }
    await until(`ticks at question ${q.number}`, () => snapshot(s.frame), (snap) => snap.options.filter((o) => o.checked).length === ticks.length);
    await accept(s);
    model.accept();
  }
}

// axe-core in the isolated world beside the page's own document (as
// axe.test.mjs runs it): what it finds, by rule and element.
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
async function axeViolations(frame) {
  const realm = frame.isolatedRealm();
  if (!(await realm.evaluate('typeof axe'))?.startsWith?.('object')) await realm.evaluate(axeSource);
  return JSON.parse(await realm.evaluate(`axe.run(document, { resultTypes: ['violations'] }).then((r) =>
    JSON.stringify(r.violations.map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', '))))`));
}

const pageText = (s, id) => s.frame.evaluate((id) => {
  const el = document.getElementById(id);
  return el && !el.hidden && el.getClientRects().length > 0 ? el.innerText.trim() : null;
}, id);

// ---- what the server must hold ---------------------------------------------

const sep = (v2004) => (v2004 ? '[,]' : ',');

function expectedInteractions(run, model) {
  const v2004 = run.version === '2004';
  const p = v2004 ? 'learner_response' : 'student_response';
  const out = {};
  model.answers.forEach((ticks, i) => {
    const q = bank[i];
    const at = `cmi.interactions.${i}`;
    out[`${at}.id`] = `q${String(i + 1).padStart(2, '0')}`;
    out[`${at}.type`] = 'choice';
    out[`${at}.${p}`] = [...ticks].sort().join(sep(v2004));
    out[`${at}.correct_responses.0.pattern`] = q.right.join(sep(v2004));
    // Right when none of its right options is left unticked.
    out[`${at}.result`] = q.right.every((k) => ticks.has(k)) ? 'correct' : v2004 ? 'incorrect' : 'wrong';
    if (v2004) out[`${at}.description`] = q.question;
  });
  return out;
}

// The interactions' fields as the server holds them (other interaction
// fields scorm-again sends empty are left out).
function heldInteractions(data) {
  const out = {};
  for (const [key, value] of Object.entries(data))
    if (/^cmi\.interactions\.\d+\.(id|type|learner_response|student_response|correct_responses\.0\.pattern|result|description)$/.test(key) && value !== '')
      out[key] = value;
  return out;
}

function checkHeld(run, model, { complete }) {
  const v2004 = run.version === '2004';
  const finals = run.commits.filter((c) => c.final);
  assert.equal(finals.length, 1, 'one final commit, at Terminate');
  assert.equal(run.commits[run.commits.length - 1].final, true, 'the final commit last');
  const data = finals[0].data;
  assert.deepEqual(heldInteractions(data), expectedInteractions(run, model), 'the interactions');
  const g = (k) => data[k] ?? '';
  const results = complete ? model.results() : null;
  const raw = complete ? percent(results.got, results.total) : null;
  if (v2004) {
    assert.equal(g('cmi.completion_status'), complete ? 'completed' : 'incomplete');
    if (complete) {
      assert.equal(Number(g('cmi.score.raw')), raw);
      assert.equal(Number(g('cmi.score.min')), 0);
      assert.equal(Number(g('cmi.score.max')), 100);
      assert.ok(Math.abs(Number(g('cmi.score.scaled')) - results.got / results.total) < 1e-6, `scaled ${g('cmi.score.scaled')}`);
      const sps = run.mastery;
      assert.equal(g('cmi.success_status'), sps === undefined ? 'unknown' : results.got / results.total >= sps ? 'passed' : 'failed');
      assert.match(g('cmi.session_time'), /^PT\d+H\d{1,2}M\d{1,2}(\.\d{1,2})?S$/);
    } else {
      for (const k of ['cmi.score.raw', 'cmi.score.scaled']) assert.equal(g(k), '', `${k} half-way`);
      assert.equal(g('cmi.success_status'), 'unknown');
    }
  } else {
    const status = g('cmi.core.lesson_status');
    if (complete) {
      assert.equal(Number(g('cmi.core.score.raw')), raw);
      assert.equal(Number(g('cmi.core.score.min')), 0);
      assert.equal(Number(g('cmi.core.score.max')), 100);
      assert.equal(status, run.mastery === undefined ? 'completed' : raw >= run.mastery ? 'passed' : 'failed');
      assert.match(g('cmi.core.session_time'), /^\d{2,4}:\d{2}:\d{2}(\.\d{1,2})?$/);
    } else {
      assert.equal(status, 'incomplete');
      assert.equal(g('cmi.core.score.raw'), '', 'no score half-way');
    }
  }
  return { data, raw };
}

// The session time, read as seconds, within the run's own wall time.
function sessionSeconds(run, data) {
  if (run.version === '2004') {
    const m = /^PT(\d+)H(\d+)M([\d.]+)S$/.exec(data['cmi.session_time']);
    return 3600 * m[1] + 60 * m[2] + Number(m[3]);
  }
  const [h, m, s] = data['cmi.core.session_time'].split(':').map(Number);
  return 3600 * h + 60 * m + s;
}

// What the player logged that is not the run's own doing: a value it read
// that the system never set (error 403, how a 2004 system says "not set"),
// and the commit the server was told to refuse.
function playerWarnings(run, log) {
  return log.filter((line) => !/\b403: The data model element passed to GetValue \([^)]+\) has not been initialized/.test(line)
    && !(run.refuse !== undefined && /(: api +101:|^error: SCORM Error 101: .*\[Element: api\])/.test(line)));
}

// The calls the page made, in order: one Initialize first, one Terminate
// last, nothing refused but what the server refused.
async function checkCalls(s) {
  const calls = await s.player.evaluate(() => window.calls);
  const v2004 = s.run.version === '2004';
  const [init, finish] = v2004 ? ['Initialize', 'Terminate'] : ['LMSInitialize', 'LMSFinish'];
  assert.equal(calls[0][0], init);
  assert.equal(calls.filter((c) => c[0] === init).length, 1, 'one Initialize');
  assert.equal(calls.filter((c) => c[0] === finish).length, 1, 'one Terminate');
  const last = calls.map((c) => c[0]).lastIndexOf(finish);
  assert.deepEqual(calls.slice(last + 1).filter((c) => !/GetLastError/.test(c[0])), [], 'no call after Terminate');
  assert.deepEqual(modelFaults(s.run.version, calls), [], 'the calls against the data model');
  assert.deepEqual(playerWarnings(s.run, await s.player.evaluate(() => window.playerLog)), [], "the player's warnings");
  return calls;
}

// ---- the runs ---------------------------------------------------------------

// Which options a run ticks for question n.
const patterns = {
  // right but one question in four, where option 1 alone is ticked
  mostly: (q, n) => (n % 4 === 0 ? [1] : q.right),
  // right one question in three
  seldom: (q, n) => (n % 3 === 0 ? q.right : [q.count]),
  all: (q) => q.right,
};

async function wholeRun(browser, run, pattern, end) {
  const t0 = Date.now();
  const s = await start(browser, run);
  const model = new QuizModel(bank);
  try {
    await answer(s, model, pattern, 10);
    // Each answer is committed as it is given: the server has all ten now.
    await until('ten answers committed', () => run.commits.length && Object.keys(heldInteractions(run.commits[run.commits.length - 1].data)).length,
      (n) => n === Object.keys(expectedInteractions(run, model)).length);
    await answer(s, model, pattern, 50);
    const expected = model.results();
    const end1 = await until('the score box', () => snapshot(s.frame), (snap) => snap.state === 'score');
    assert.equal(end1.box.text, expected.score);
    assert.equal(end1.form2.list, expected.missed.join('\n'));
    // The score is in the system before the score box is closed.
    const scored = run.commits[run.commits.length - 1].data;
    assert.equal(Number(scored[run.version === '2004' ? 'cmi.score.raw' : 'cmi.core.score.raw']), percent(expected.got, expected.total));
    const fault = await pageText(s, 'Form2Fault');
    if (run.refuse === undefined) assert.equal(fault, null, 'no fault told');
    else assert.equal(fault, 'Результат не передан в систему обучения: покажите его учителю.');
    if (run.way === 'keys') await s.page.keyboard.press('Enter');
    else await (await s.frame.$('#MessageDlgOK')).click();
    await waitState(s.frame, 'results');
    if (run.audit) assert.deepEqual(await axeViolations(s.frame), [], 'axe on the results window');
    await end(s);
    await waitState(s.frame, 'ended');
    if (run.audit) assert.deepEqual(await axeViolations(s.frame), [], 'axe on the closing message');
    const ended = await snapshot(s.frame);
    assert.equal(ended.focus, 'Ended');
    assert.equal(await pageText(s, 'Form1'), null, 'no question 1 drawn after the end');
    const score = expected.score.replace('\n', '\n');
    assert.equal(await pageText(s, 'Ended'), run.refuse === undefined
      ? `Тест окончен. Результат передан в систему обучения.\n${score}`
      : `Тест окончен, но результат НЕ передан в систему обучения.\nПокажите его учителю:\n${score}`);
    await until('the final commit', () => run.commits.some((c) => c.final), Boolean);
    const { data } = checkHeld(run, model, { complete: true });
    // HQ_SCORM_SHOW=1: what the system holds at the end, for a look.
    if (process.env.HQ_SCORM_SHOW) console.log(`# ${run.version} ${run.where}: ${JSON.stringify(Object.fromEntries(Object.entries(data).filter(([, v]) => v !== '')))}`);
    // The run reached the status it was meant to show.
    assert.equal(data[run.version === '2004' ? 'cmi.success_status' : 'cmi.core.lesson_status'], run.expect);
    const seconds = sessionSeconds(run, data);
    assert.ok(seconds > 0 && seconds <= (Date.now() - t0) / 1000 + 1, `session time ${seconds} s`);
    const calls = await checkCalls(s);
    const refused = calls.filter((c) => /Commit$/.test(c[0]) && c[c.length - 1] !== 'true').length;
    assert.equal(refused, run.refuse === undefined ? 0 : 1, 'refused commits');
    assert.deepEqual(s.errors, []);
    await closesWithoutPrompt(s);
    return data;
  } finally {
    if (run.where === 'popup' && !s.page.isClosed()) await s.page.close();
    if (!s.player.isClosed()) await s.player.close();
  }
}

// Once the attempt has ended no run is under way: the package's window, or
// the player holding it, closes with no leave prompt.
async function closesWithoutPrompt(s) {
  const closing = new Promise((resolve) => s.page.once('close', resolve));
  await s.page.close({ runBeforeUnload: true });
  await closing;
  assert.deepEqual(s.prompts, [], 'leave prompts after the end');
}

// Left half-way: `leave` ends it after `answered` answers. A run under way
// is guarded by the browser's leave prompt, which the student confirms; the
// prompts seen must be `prompts`.
async function halfWay(browser, run, answered, leave, closing, prompts = []) {
  const s = await start(browser, run);
  const model = new QuizModel(bank);
  try {
    await answer(s, model, patterns.mostly, answered);
    await until(`question ${answered + 1}`, () => snapshot(s.frame), (snap) => snap.caption === `Вопрос №${answered + 1}`);
    await leave(s);
    if (closing) {
      await waitState(s.frame, 'ended');
      assert.equal(await pageText(s, 'Ended'), closing);
    }
    await until('the final commit', () => run.commits.some((c) => c.final), Boolean);
    assert.deepEqual(s.prompts, prompts, 'the leave prompts');
    checkHeld(run, model, { complete: false });
    await checkCalls(s);
    assert.deepEqual(s.errors, []);
    if (closing) await closesWithoutPrompt(s);
  } finally {
    if (run.where === 'popup' && !s.page.isClosed()) await s.page.close();
    if (!s.player.isClosed()) await s.player.close();
  }
}

// Without a system: a player whose API is of another origin (the page
// cannot reach it, and must not stumble over it) gets no call, and the page
// is the standalone one, back at question 1 after «Выход».
async function noSystem(browser) {
  const run = { version: '1.2', where: 'iframe', way: 'keys', playerOrigin: origin.replace('127.0.0.1', 'localhost'), packageOrigin: origin };
  const s = await start(browser, run);
  const model = new QuizModel(bank);
  try {
    await answer(s, model, patterns.mostly, 2);
    await until('question 3', () => snapshot(s.frame), (snap) => snap.caption === 'Вопрос №3');
    await pressAltV(s.page);
    await until('question 1 again after «Выход»', () => snapshot(s.frame), (snap) => snap.state === 'question' && snap.caption === 'Вопрос №1');
    assert.equal(await pageText(s, 'Ended'), null);
    assert.deepEqual(await s.player.evaluate(() => window.calls), [], 'calls on the other origin\'s API');
    assert.deepEqual(run.commits, []);
    assert.deepEqual(s.errors, []);
  } finally {
    await s.player.close();
  }
}

// The page's globals during a run, walked (own properties, to a depth) from
// every name its scripts declare at the top level and every property it adds
// to window: nothing reached may be the module's memory or a right mark, and
// the bindings give nothing of a question not answered.
function walkForKeys(roots, extra, last) {
  for (const name of extra) roots[`window.${name}`] = /** @type {any} */ (window)[name];
  const faults = [];
  const seen = new Set();
  const queue = Object.entries(roots).map(([path, value]) => [path, value, 0]);
  while (queue.length) {
    const [path, value, depth] = queue.shift();
    if (value === null || (typeof value !== 'object' && typeof value !== 'function') || seen.has(value)) continue;
    seen.add(value);
    if (value instanceof Node || value === window) continue;
    if (value instanceof ArrayBuffer || ArrayBuffer.isView(value) || value instanceof WebAssembly.Memory
        || value instanceof WebAssembly.Instance || value instanceof WebAssembly.Module) {
      faults.push(`${path}: ${Object.prototype.toString.call(value)}`);
      continue;
    }
    if (depth >= 6) continue;
    for (const key of Object.getOwnPropertyNames(value)) {
      if (/^(right|Right|RightMarks|correct)$/.test(key)) faults.push(`${path}.${key}`);
      const d = Object.getOwnPropertyDescriptor(value, key);
      if (d && 'value' in d) queue.push([`${path}.${key}`, d.value, depth + 1]);
    }
  }
  if (typeof roots.createQuizCore === 'function') faults.push('createQuizCore: a new module, and its memory, within reach');
  const quiz = roots.Quiz;
  for (let n = quiz.CurQuestion(); n <= last; ++n) {
    const keys = Object.keys(quiz.Question(n) || {}).filter((k) => !['text', 'count', 'options'].includes(k));
    if (keys.length) faults.push(`Quiz.Question(${n}): ${keys}`);
    if (quiz.Answered(n) !== null) faults.push(`Quiz.Answered(${n})`);
  }
  // Nor can a whole run be taken back in from here, to read every key.
  quiz.LoadBank();
  if (quiz.RestoreAnswers(Array(50).fill(1))) faults.push('Quiz.RestoreAnswers: a whole run restored');
  return faults;
}

// The names a script declares at its top (the page's scripts are minified:
// read by a parser, not by lines). Debian's acorn, as the build uses it.
function topLevelNames(text) {
  const require = createRequire(import.meta.url);
  let acorn;
  try {
    acorn = require('acorn');
  } catch {
    acorn = require('/usr/share/nodejs/acorn');
  }
  const names = [];
  for (const node of acorn.parse(text, { ecmaVersion: 'latest', sourceType: 'script' }).body) {
    if (node.type === 'FunctionDeclaration' || node.type === 'ClassDeclaration') names.push(node.id.name);
    else if (node.type === 'VariableDeclaration')
      for (const d of node.declarations) if (d.id.type === 'Identifier') names.push(d.id.name);
  }
  return names;
}

async function noKeyInReach(browser) {
  const blank = await browser.newPage();
  const windowNames = new Set(await blank.evaluate(() => Object.getOwnPropertyNames(window)));
  await blank.close();
  // The names the page's own scripts (all but the core's) declare at the top.
  const scripts = [...readFileSync(pagePath, 'utf8').matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  const names = new Set(['createQuizCore']);
  for (const text of scripts.filter((s) => !/^var createQuizCore\b/m.test(s)))
    for (const name of topLevelNames(text)) names.add(name);
  assert.ok(names.has('Quiz') && names.has('ScormStart'), `the scripts' names: ${[...names]}`);

  const page = await newPage(browser);
  try {
    await open(page);
    const model = new QuizModel(bank);
    await answer({ run: { way: 'keys' }, page, frame: page.mainFrame() }, model, patterns.mostly, 3);
    await until('question 4', () => snapshot(page), (snap) => snap.caption === 'Вопрос №4');
    const extra = (await page.evaluate(() => Object.getOwnPropertyNames(window))).filter((n) => !windowNames.has(n));
    const roots = [...names].map((n) => `${JSON.stringify(n)}: typeof ${n} === 'undefined' ? undefined : ${n}`).join(', ');
    const faults = await page.evaluate(`(${walkForKeys.toString()})({ ${roots} }, ${JSON.stringify(extra)}, ${bank.length})`);
    assert.deepEqual(faults, []);
  } finally {
    await page.close();
  }
}

// ---- a second launch of the same attempt --------------------------------------

// The pass mark a system reads from a package's manifest and hands to the
// page: 1.2 adlcp:masteryscore as is, 2004 the primary objective's
// minNormalizedMeasure as cmi.scaled_passing_score.
function manifestMastery(pkg) {
  const xml = readFileSync(join(unpacked, pkg, 'imsmanifest.xml'), 'utf8');
  const m = /<adlcp:masteryscore>([^<]*)</.exec(xml) || /<imsss:minNormalizedMeasure>([^<]*)</.exec(xml);
  return m ? Number(m[1]) : undefined;
}

// What a system hands a second launch of the attempt: the values it stored
// (the last session's final commit), nested as scorm-again loads them, with
// the launch's entry, mode and credit.
function storedAttempt(version, data, launch) {
  const keep = version === '2004'
    ? /^cmi\.(completion_status|success_status|location|suspend_data|score\.(raw|min|max|scaled)|interactions\.\d+\.(id|type|learner_response|result|description|correct_responses\.0\.pattern))$/
    : /^cmi\.(core\.(lesson_status|lesson_location|score\.(raw|min|max))|suspend_data|interactions\.\d+\.(id|type|student_response|result|correct_responses\.0\.pattern))$/;
  const out = {};
  for (const [key, value] of Object.entries(data)) {
    if (!keep.test(key) || value === '') continue;
    const path = key.split('.').slice(1);
    let at = out;
    for (const name of path.slice(0, -1)) at = at[name] ??= {};
    at[path[path.length - 1]] = value;
  }
  const target = version === '2004' ? out : (out.core ??= {});
  target.entry = launch.entry;
  target[version === '2004' ? 'mode' : 'lesson_mode'] = launch.mode || 'normal';
  target.credit = launch.credit || 'credit';
  return out;
}

const exitOf = (version, data) => data[version === '2004' ? 'cmi.exit' : 'cmi.core.exit'] ?? '';
// The entry a system gives a second launch: 2004 resume after a suspend (and
// nothing stored otherwise: then no second launch is made here); Moodle's 1.2
// an empty entry whatever the exit.
const relaunchEntry = (version, data) => (version === '2004' ? (exitOf(version, data) === 'suspend' ? 'resume' : '') : '');

// The calls of a launch that must leave the attempt as it was: Initialize,
// reads and Terminate, nothing set, nothing committed.
async function readOnlyCalls(s) {
  const calls = await checkCalls(s);
  assert.deepEqual(calls.filter((c) => !/^(LMS)?(Initialize|Finish|Terminate|GetValue|GetLastError)$/.test(c[0])), [], 'calls beyond reads');
}

function decodeSuspend(text) {
  const m = /^HQ1:[0-9a-f]{8}:([1-9A-V]*)$/.exec(text);
  assert.ok(m, `suspend data ${text}`);
  return [...m[1]].map((c) => {
    const mask = Number.parseInt(c, 32);
    return [1, 2, 3, 4, 5].filter((k) => mask & (1 << (k - 1)));
  });
}

// A run left at question 4 by `leave`, then launched again as the system
// hands it over: it resumes at question 4 and finishes; the attempt then
// holds what one unbroken run with the same ticks holds. Returns both
// sessions' final data.
async function resumedRun(browser, run, pattern, leave) {
  const model = new QuizModel(bank);
  const first = { ...run };
  const s1 = await start(browser, first);
  let held1;
  try {
    await answer(s1, model, pattern, 3);
    await until('question 4', () => snapshot(s1.frame), (snap) => snap.caption === 'Вопрос №4');
    await leave(s1);
    await until('the final commit', () => first.commits.some((c) => c.final), Boolean);
    held1 = checkHeld(first, model, { complete: false }).data;
    assert.equal(exitOf(run.version, held1), 'suspend', 'exit half-way');
    assert.deepEqual(decodeSuspend(held1['cmi.suspend_data']), model.answers.map((t) => [...t].sort()));
    assert.equal(held1[run.version === '2004' ? 'cmi.location' : 'cmi.core.lesson_location'], '4');
    // The half-way session's time is told too.
    assert.ok(sessionSeconds(first, held1) > 0, 'a half-way session time');
    await checkCalls(s1);
  } finally {
    if (run.where === 'popup' && !s1.page.isClosed()) await s1.page.close();
    if (!s1.player.isClosed()) await s1.player.close();
  }

  const second = { ...run, stored: storedAttempt(run.version, held1, { entry: relaunchEntry(run.version, held1) }) };
  const t0 = Date.now();
  const s2 = await start(browser, second);
  try {
    assert.equal((await snapshot(s2.frame)).caption, 'Вопрос №4');
    assert.equal(await pageText(s2, 'ScormNote'), 'Попытка продолжается с вопроса №4: данные ответы сохранены.');
    await answer(s2, model, pattern, 50);
    const expected = model.results();
    const box = await until('the score box', () => snapshot(s2.frame), (snap) => snap.state === 'score');
    assert.equal(box.box.text, expected.score);
    assert.equal(box.form2.list, expected.missed.join('\n'));
    await s2.page.keyboard.press('Enter');
    await waitState(s2.frame, 'results');
    await s2.page.keyboard.press('Escape');
    await waitState(s2.frame, 'ended');
    await until('the final commit', () => second.commits.some((c) => c.final), Boolean);
    // 50 interactions, q01..q50 once each, the score of the unbroken run.
    const { data } = checkHeld(second, model, { complete: true });
    assert.equal(data['cmi.interactions._count'] ?? String(bank.length), String(bank.length));
    assert.equal(exitOf(run.version, data), run.version === '2004' ? 'normal' : '', 'exit when finished');
    assert.equal(decodeSuspend(data['cmi.suspend_data']).length, bank.length);
    assert.equal(data[run.version === '2004' ? 'cmi.success_status' : 'cmi.core.lesson_status'], run.expect);
    assert.ok(sessionSeconds(second, data) <= (Date.now() - t0) / 1000 + 1, 'the second session\'s own time');
    await checkCalls(s2);
    assert.deepEqual([...s1.errors, ...s2.errors], []);
    return { model, halfWay: held1, finished: data };
  } finally {
    if (run.where === 'popup' && !s2.page.isClosed()) await s2.page.close();
    if (!s2.player.isClosed()) await s2.player.close();
  }
}

// A launch that must leave the stored attempt as it is: it opens at its
// message (`opens`) or the quiz (then `act` plays in it); only reads are
// made, and what the system holds after it is what it held before.
async function readOnlyLaunch(browser, run, held, act) {
  const s = await start(browser, run);
  try {
    const text = await act(s);
    if (run.opens) await until('Terminate', () => s.player.evaluate(() => window.calls.map((c) => c[0])), (names) => names.some((n) => /Finish|Terminate/.test(n)));
    else await until('the final commit', () => run.commits.some((c) => c.final), Boolean);
    await readOnlyCalls(s);
    const final = run.commits.find((c) => c.final);
    if (held && final) {
      const same = (d) => Object.fromEntries(Object.entries(d).filter(([k, v]) =>
        /^cmi\.(core\.)?(score|lesson_status|completion_status|success_status|interactions|suspend_data|location|lesson_location)\b/.test(k) && v !== ''));
      assert.deepEqual(same(final.data), same(held), 'what the system holds');
    }
    assert.deepEqual(s.errors, []);
    return text;
  } finally {
    if (!s.player.isClosed()) await s.player.close();
  }
}

const faultText = 'Сохранённую попытку нельзя продолжить: данные о ней в системе обучения не подходят к этому тесту.\n'
  + 'Ничего не записано. Покажите это сообщение учителю.';

// What a second launch can find stored that the page did not write as it
// is, from a run left after 3 answers: each told as a fault.
const spoiled = {
  'suspend data cut': (d) => ({ ...d, 'cmi.suspend_data': d['cmi.suspend_data'].slice(0, 10) }),
  'suspend data of another format': (d) => ({ ...d, 'cmi.suspend_data': 'viewed=1,2,3|lastviewedslide=4' }),
  'suspend data of another bank': (d) => ({ ...d, 'cmi.suspend_data': d['cmi.suspend_data'].replace(/:[0-9a-f]{8}:/, ':0badf00d:') }),
  'an answer past its question\'s options': (d) => ({ ...d, 'cmi.suspend_data': d['cmi.suspend_data'].replace(/.$/, 'V') }),
  'more answers than interactions': (d) => ({ ...d, 'cmi.suspend_data': `${d['cmi.suspend_data']}1` }),
  'answers stored, no suspend data': (d) => ({ ...d, 'cmi.suspend_data': '' }),
};

// Right one question in five, otherwise a wrong option: under 40%.
const failing = (q, n) => (n % 5 === 0 ? q.right : [[1, 2, 3, 4, 5].find((k) => !q.right.includes(k))]);

async function relaunches(t, browser, flip) {
  const versions = flip ? ['2004', '1.2'] : ['1.2', '2004'];
  // Resumed and finished, with the pass mark of the package: one passed, one
  // failed, each version's verdict flipped in the other browser.
  const done = {};
  for (const [i, version] of versions.entries()) {
    const pkg = `pkg${version === '2004' ? '2004' : '12'}-pass40`;
    const passes = i === 0;
    const mastery = manifestMastery(pkg);
    assert.equal(mastery, version === '2004' ? 0.4 : 40, `${pkg}'s pass mark`);
    await t.test(`${version} with a pass mark of 40: left at question 4 by ${i === 0 ? '«Выход»' : 'the player'}, resumed, ${passes ? 'passed' : 'failed'}`, async () => {
      done[version] = await resumedRun(browser, { version, where: 'iframe', way: 'keys', pkg, mastery, expect: passes ? 'passed' : 'failed' },
        passes ? patterns.mostly : failing,
        i === 0 ? (s) => pressAltV(s.page) : (s) => s.player.evaluate(() => { document.getElementById('sco').src = 'about:blank'; }));
    });
  }
  // The finished attempt launched again: review mode, and normal mode (a
  // system that still gives it): the attempt over, its result shown, fitting
  // a player's frame at 1000×700.
  for (const [i, version] of versions.entries()) {
    const held = done[version]?.finished;
    if (!held) continue;
    const mode = i === 0 ? 'review' : 'normal';
    await t.test(`${version}: the completed attempt launched again in ${mode} mode: its result, nothing set`, async () => {
      const { model } = done[version];
      const expected = model.results();
      const text = await readOnlyLaunch(browser, {
        version, where: 'iframe', way: 'keys', opens: 'ended', window: { width: 1000, height: 700 }, frameStyle: 'width:100%;height:640px',
        stored: storedAttempt(version, held, { entry: '', mode, credit: mode === 'review' ? 'no-credit' : 'credit' }),
      }, held, async (s) => {
        // Its frame, the focus ring drawn around it included, within the window.
        const fit = await s.frame.evaluate(() => {
          const root = document.documentElement;
          const ended = document.getElementById('Ended');
          const box = ended.getBoundingClientRect();
          const style = getComputedStyle(ended);
          const ring = style.outlineStyle === 'none' ? 0 : parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
          return { focused: document.activeElement === ended, left: Math.floor(box.left - ring), right: Math.ceil(box.right + ring),
            width: root.clientWidth, scroll: root.scrollWidth };
        });
        assert.ok(fit.focused && fit.left >= 0 && fit.right <= fit.width && fit.scroll <= fit.width,
          `the closing message's frame in the window: ${JSON.stringify(fit)}`);
        return pageText(s, 'Ended');
      });
      assert.equal(text, ['Эта попытка уже завершена. Её результат:', expected.score,
        ...(expected.missed.length ? ['Неправильно отвеченные вопросы:', ...expected.missed] : ['Неправильно отвеченных вопросов нет.']),
        'Пройти тест ещё раз можно в новой попытке, которую начинает система обучения.'].join('\n'));
    });
  }
  // Browse mode and no-credit: the quiz runs, says so, records nothing.
  const note = 'Режим просмотра: ответы не записываются в систему обучения.';
  for (const [version, launch] of [[versions[0], { mode: 'browse' }], [versions[1], { credit: 'no-credit' }]]) {
    await t.test(`${version}: launched ${launch.mode ? 'in browse mode' : 'with no credit'}: the quiz runs, nothing set`, async () => {
      const run = { version, where: 'iframe', way: 'keys', stored: storedAttempt(version, {}, { entry: 'ab-initio', ...launch }) };
      await readOnlyLaunch(browser, run, null, async (s) => {
        assert.equal(await pageText(s, 'ScormNote'), note);
        assert.deepEqual(await axeViolations(s.frame), [], 'axe with the note');
        const model = new QuizModel(bank);
        await answer(s, model, patterns.mostly, 2);
        await until('question 3', () => snapshot(s.frame), (snap) => snap.caption === 'Вопрос №3');
        await pressAltV(s.page);
        await waitState(s.frame, 'ended');
        assert.equal(await pageText(s, 'Ended'), 'Тест прерван. Ничего не записано: попытка открыта в режиме просмотра.');
      });
    });
  }
  // What the page did not write: the fault told, nothing written over the attempt.
  for (const [i, [what, spoil]] of Object.entries(spoiled).entries()) {
    const version = versions[i % 2];
    const halfWay = done[version]?.halfWay;
    if (!halfWay) continue;
    await t.test(`${version}: ${what}: the fault told, nothing written`, async () => {
      const data = spoil(halfWay);
      const text = await readOnlyLaunch(browser, {
        version, where: 'iframe', way: 'keys', opens: 'ended', stored: storedAttempt(version, data, { entry: relaunchEntry(version, halfWay) }),
      }, data, (s) => pageText(s, 'Ended'));
      assert.equal(text, faultText);
    });
  }
}

const closeResults = {
  escape: (s) => s.page.keyboard.press('Escape'),
  closeBox: async (s) => (await s.frame.$('#Form2Close')).click(),
  exitKeys: (s) => pressAltV(s.page),
};

for (const browserName of browsers) {
  test(`${browserName}: SCORM in a learning system's player (scorm-again)`, async (t) => {
    const browser = await launch(browserName);
    try {
      await t.test('1.2 in an iframe by keys, no mastery score: completed', () =>
        wholeRun(browser, { version: '1.2', where: 'iframe', way: 'keys', expect: 'completed', audit: true }, patterns.mostly, closeResults.escape));
      await t.test('2004 in a pop-up by mouse, passing score 0.5: passed', () =>
        wholeRun(browser, { version: '2004', where: 'popup', way: 'mouse', mastery: 0.5, expect: 'passed' }, patterns.mostly, closeResults.closeBox));
      await t.test('1.2 in a pop-up by keys, mastery 70, the 6th commit refused: failed, and the student told', () =>
        wholeRun(browser, { version: '1.2', where: 'popup', way: 'keys', mastery: 70, refuse: 5, expect: 'failed', audit: true }, patterns.seldom, closeResults.exitKeys));
      await t.test('1.2 in an iframe by mouse: «Выход» after 3 answers', () =>
        halfWay(browser, { version: '1.2', where: 'iframe', way: 'mouse' }, 3, async (s) => (await s.frame.$('#N2')).click(),
          'Тест прерван после 3 из 50 вопросов. Данные ответы переданы в систему обучения.'));
      await t.test('2004 in a pop-up by keys: «Выход» before any answer', () =>
        halfWay(browser, { version: '2004', where: 'popup', way: 'keys' }, 0, (s) => pressAltV(s.page),
          'Тест прерван до первого ответа. В систему обучения передано, что он не завершён.'));
      await t.test('2004 in an iframe by keys: the player navigates away after 4 answers', () =>
        halfWay(browser, { version: '2004', where: 'iframe', way: 'keys' }, 4,
          (s) => s.player.evaluate(() => { document.getElementById('sco').src = 'about:blank'; }), undefined, ['beforeunload']));
      await t.test('2004 in a pop-up by mouse: the window closed after 2 answers', () =>
        halfWay(browser, { version: '2004', where: 'popup', way: 'mouse' }, 2, (s) => s.player.evaluate(() => window.sco.close()), undefined, ['beforeunload']));
      await t.test('2004 in an iframe by keys, the 3rd commit refused: «Выход» after 2 answers, the student told', () =>
        halfWay(browser, { version: '2004', where: 'iframe', way: 'keys', refuse: 2 }, 2, (s) => pressAltV(s.page),
          'Тест прерван, и ответы НЕ переданы в систему обучения.\nСообщите об этом учителю.'));
      await relaunches(t, browser, browserName === 'firefox');
    } finally {
      await browser.close();
    }
  });

  test(`${browserName}: without a system, no call and no key within the page's reach`, async (t) => {
    const browser = await launch(browserName);
    try {
      await t.test('a player whose API is of another origin: no call, the standalone page', () => noSystem(browser));
      await t.test('the standalone file at question 4: no key from its globals', () => noKeyInReach(browser));
    } finally {
      await browser.close();
    }
  });
}

// ---- pass and fail at the mastery score -------------------------------------

// Ticks that get exactly `got` of the bank's right options: all of a
// question's right ones while more are wanted, then some of them, then one
// wrong option alone.
function scoring(got) {
  const ticks = [];
  let wanted = got;
  for (const q of bank) {
    const right = q.right.slice(0, Math.max(0, Math.min(wanted, q.right.length)));
    wanted -= right.length;
    ticks.push(right.length ? right : [[...Array(q.count).keys()].map((k) => k + 1).find((k) => !q.right.includes(k))]);
  }
  assert.equal(wanted, 0, `no ${got} right options in the bank`);
  return (q, n) => ticks[n - 1];
}

// One run to the score box by keys: the status the page sent (1.2's lesson
// status, 2004's success status, which scorm-again would recompute and hide),
// and the score it sent beside it.
async function scoredAgainst(browser, run, got) {
  const s = await start(browser, run);
  try {
    const model = new QuizModel(bank);
    await answer(s, model, scoring(got), 50);
    await waitState(s.frame, 'score');
    const calls = await s.player.evaluate(() => window.calls);
    assert.deepEqual(modelFaults(run.version, calls), [], 'the calls against the data model');
    const sent = (element) => calls.filter((c) => /SetValue$/.test(c[0]) && c[1] === element).map((c) => c[2]);
    return run.version === '2004'
      ? { status: sent('cmi.success_status'), score: sent('cmi.score.scaled') }
      : { status: sent('cmi.core.lesson_status').slice(1), score: sent('cmi.core.score.raw') };
  } finally {
    await s.player.close();
  }
}

// [version, mastery (1.2: raw percent) or passing score (2004: scaled), the
// right options got of 60, the score sent, the status sent]: below, at and
// above each. One browser: the other paths run in both above.
const boundaries = [
  ['1.2', 75, 44, '73', 'failed'],
  ['1.2', 75, 45, '75', 'passed'],
  ['1.2', 75, 46, '77', 'passed'],
  ['2004', 0.7, 41, '0.6833333', 'failed'],
  ['2004', 0.7, 42, '0.7', 'passed'],
  ['2004', 0.7, 43, '0.7166667', 'passed'],
];

if (browsers.includes('chromium')) {
  test('chromium: passed and failed below, at and above the mastery score', async (t) => {
    const browser = await launch('chromium');
    try {
      for (const [version, mastery, got, score, status] of boundaries)
        await t.test(`${version}, ${got} of 60 against ${mastery}: ${status}`, async () => {
          const sent = await scoredAgainst(browser, { version, where: 'iframe', way: 'keys', mastery }, got);
          assert.deepEqual(sent, { status: [status], score: [score] });
        });
    } finally {
      await browser.close();
    }
  });
}
