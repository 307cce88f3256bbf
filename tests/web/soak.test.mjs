// Random actions in Chromium against a model of the quiz kept here: ticks and
// unticks by keys (the main row, the keypad with Num Lock on and off) and
// mouse, refused answers, resizes and zoom, Tab and Shift+Tab round the
// window, Space, Enter, «Выход» (Alt+В in both layouts), the end and the
// restart. After every action the page must
// show what the model expects. Each run starts from a fresh start and has its
// own seed; a failing run prints it and how to replay it.
//   HQ_SOAK_SEED=<seed> HQ_SOAK_RUNS=1 node --test soak.test.mjs   replays one run
//   HQ_SOAK_RUNS (300) runs, HQ_SOAK_SECONDS (100): no run starts after that.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBank, QuizModel } from './bank.mjs';
import { launch, newPage, open, resize, snapshot, click, pressKeypad, pressAltV, expectedOptions, optionsView, waitState } from './browser.mjs';

const bank = loadBank();
const runs = Number(process.env.HQ_SOAK_RUNS || 300);
const seconds = Number(process.env.HQ_SOAK_SECONDS || 100);
const firstSeed = Number(process.env.HQ_SOAK_SEED || (Date.now() % 1e9));

// mulberry32: small, and the same sequence for a seed everywhere.
function random(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const int = (n) => Math.floor(next() * n);
  return { next, int, pick: (list) => list[int(list.length)], chance: (p) => next() < p };
}

const viewports = [[320, 568], [501, 387], [800, 600], [1280, 1024], [1920, 1080], [3840, 2160], [360, 640]];
const zooms = [1, 1, 1.5, 2];

async function waitNotQuestion(page, n) {
  await page.waitForFunction((c) => document.documentElement.dataset.hqState !== 'question'
    || document.getElementById('GroupBox1Caption').textContent.trim() !== c, { polling: 'raf' }, `Вопрос №${n}`);
}

// What the page shows must be what the model holds.
function check(snap, model, focus) {
  assert.equal(snap.state, model.state, 'state');
  if (model.state === 'question' || model.state === 'warning') {
    const q = model.question;
    assert.equal(snap.caption, `Вопрос №${q.number}`, 'question number');
    assert.equal(snap.memo, q.question, 'question text');
    assert.equal(snap.memoName, `Вопрос №${q.number}. ${q.question}`, 'the question field\'s name');
    assert.deepEqual(optionsView(snap), expectedOptions(q, model.ticks), 'options and ticks');
  }
  if (model.state === 'warning') assert.equal(snap.box?.text, 'Ответ не выбран', 'the warning');
  if (model.state === 'question') assert.equal(snap.box, null, 'no box');
  if (model.state === 'score' || model.state === 'results') {
    const r = model.results();
    assert.equal(snap.form2?.list, r.missed.join('\n'), 'the missed list');
    if (model.state === 'score') assert.equal(snap.box?.text, r.score, 'the score');
    else assert.equal(snap.box, null, 'no box over the results');
  }
  assert.equal(snap.pageInert, model.state === 'score' || model.state === 'results', 'the question page inert');
  if (focus) assert.equal(snap.focus, focus, 'focus');
  assert.ok(!['BODY', 'HTML', null].includes(snap.focus), `focus lost to ${snap.focus}`);
}

// One run: returns the actions done; throws with them on a mismatch.
async function run(page, seed, stats) {
  const rnd = random(seed);
  const model = new QuizModel(bank);
  const log = [];
  let snap = await snapshot(page);
  const act = async (what, doIt, expectFocus) => {
    log.push(what);
    await doIt();
    // Some changes come a task later (a dialog's close event): wait for the
    // state and the question the model expects, then compare everything.
    snap = await snapshot(page, {
      state: model.state, caption: ['question', 'warning'].includes(model.state) ? `Вопрос №${model.current}` : null });
    try {
      check(snap, model, expectFocus);
    } catch (e) {
      throw new Error(`after ${what}: ${e.message}`, { cause: e });
    }
  };
  const accepted = (focus) => {
    const before = model.state;
    model.accept();
    stats.refused += model.state === 'warning' && before === 'question';
    return model.state === 'question' ? 'Memo1' : focus;
  };

  try {
    check(snap, model, 'Memo1');
    // Some runs go most of the way at once, to see the end more often.
    if (rnd.chance(0.12)) {
      const upTo = 40 + rnd.int(11);
      log.push(`answer questions 1..${upTo - 1} by keys`);
      while (model.current < upTo) {
        const q = model.question;
        const ticks = [1, 2, 3, 4, 5].filter((k) => k <= q.count && rnd.chance(0.4));
        if (!ticks.length) ticks.push(1 + rnd.int(q.count));
        for (const k of ticks) { await page.keyboard.press(`Digit${k}`); model.toggle(k); }
        const n = model.current;
        await page.keyboard.press('Enter');
        model.accept();
        await waitNotQuestion(page, n);
      }
      snap = await snapshot(page);
      check(snap, model, 'Memo1');
    }
    const steps = 3 + rnd.int(12);
    for (let i = 0; i < steps || model.state === 'score'; ++i) {
      const s = model.state;
      const r = rnd.next();
      if (s === 'question') {
        const q = model.question;
        if (r < 0.3) {
          const k = rnd.int(10);
          const keypad = rnd.chance(0.4);
          const numLock = rnd.chance(0.5);
          const toggled = model.toggle(k);
          await act(`${keypad ? `keypad${numLock ? '' : ' (Num Lock off)'}` : 'key'} ${k}`,
            () => (keypad ? pressKeypad(page, k, { numLock }) : page.keyboard.press(`Digit${k}`)),
            toggled ? `CheckBox${k}` : snap.focus);
        } else if (r < 0.5) {
          const k = 1 + rnd.int(q.count);
          const id = rnd.chance(0.5) ? `CheckBox${k}` : `CheckBoxLabel${k}`;
          model.toggle(k);
          await act(`click ${id}`, () => click(page, id));
        } else if (r < 0.58) {
          const f = snap.focus;
          const k = /^CheckBox(\d)$/.exec(f)?.[1];
          let expect = f;
          if (k) model.toggle(Number(k));
          else if (f === 'Button2') expect = accepted(f);
          else if (f === 'N2') { model.restart(); expect = 'Memo1'; }
          await act(`Space on ${f}`, () => page.keyboard.press(' '), model.state === 'question' ? expect : null);
        } else if (r < 0.68) {
          const f = snap.focus;
          let expect;
          if (f === 'N2') { model.restart(); expect = 'Memo1'; } else expect = accepted(f);
          await act(`Enter on ${f}`, () => page.keyboard.press('Enter'), model.state === 'question' ? expect : null);
        } else if (r < 0.76) {
          const expect = accepted();
          await act('click Button2', () => click(page, 'Button2'), model.state === 'question' ? expect : null);
        } else if (r < 0.84) {
          // Round the window's controls, past either end to the other: a few
          // presses at once, so that the ends are often passed.
          const back = rnd.chance(0.3);
          const stops = ['N2', 'Memo1', ...q.options.map((_, i) => `CheckBox${i + 1}`), 'Button2'];
          const times = 1 + rnd.int(stops.length);
          const at = stops.indexOf(snap.focus);
          const start = at < 0 ? (back ? 0 : stops.length - 1) : at;
          const next = stops[(start + (back ? -times : times) + times * stops.length) % stops.length];
          await act(`${times} × ${back ? 'Shift+Tab' : 'Tab'} on ${snap.focus}`, async () => {
            if (back) await page.keyboard.down('Shift');
            for (let t = 0; t < times; ++t) await page.keyboard.press('Tab');
            if (back) await page.keyboard.up('Shift');
          }, next);
        } else if (r < 0.94) {
          const [w, h] = rnd.pick(viewports);
          const z = rnd.pick(zooms);
          await act(`resize to ${w}×${h} at ${z * 100}%`, () => resize(page, Math.round(w / z), Math.round(h / z), z));
          stats.resizes++;
        } else if (r < 0.97) {
          model.restart();
          await act('click «Выход»', () => click(page, 'N2'), 'Memo1');
          stats.restarts++;
        } else {
          const latin = rnd.chance(0.5);
          model.restart();
          await act(`Alt+В${latin ? ' (Latin layout)' : ''}`, () => pressAltV(page, { latin }), 'Memo1');
          stats.restarts++;
        }
      } else if (s === 'warning' || s === 'score') {
        if (r < 0.15) {
          await act('key 1 under the box', () => page.keyboard.press('Digit1'));
        } else {
          const how = rnd.pick(['Enter', 'Escape', 'click OK']);
          const was = s;
          model.closeBox();
          await act(`${how} on the box`, () => (how === 'click OK' ? click(page, 'MessageDlgOK') : page.keyboard.press(how)),
            was === 'warning' ? 'Memo1' : null);
          if (was === 'score') stats.ends++;
        }
      } else if (s === 'results') {
        const how = rnd.pick(['Escape', 'click Form2Close', 'Alt+В', 'Alt+В (Latin layout)']);
        model.restart();
        await act(`${how} on the results`, () => (how === 'Escape' ? page.keyboard.press('Escape')
          : how.startsWith('Alt+В') ? pressAltV(page, { latin: how !== 'Alt+В' }) : click(page, 'Form2Close')), 'Memo1');
        stats.restarts++;
      }
      stats.actions++;
    }
    // The next run starts fresh, from «Выход» or the results window's close box.
    if (model.state === 'warning') await page.keyboard.press('Escape');
    if (model.state === 'score') await page.keyboard.press('Enter');
    const ending = model.state === 'results' || model.state === 'score';
    await waitState(page, ending ? 'results' : 'question');
    await click(page, ending ? 'Form2Close' : 'N2');
    model.restart();
    await page.waitForFunction(() => document.getElementById('GroupBox1Caption').textContent.trim() === 'Вопрос №1'
      && document.documentElement.dataset.hqState === 'question');
  } catch (e) {
    const message = `soak run with seed ${seed} failed (replay: HQ_SOAK_SEED=${seed} HQ_SOAK_RUNS=1 node --test tests/web/soak.test.mjs)\n`
      + `actions: ${log.join('; ')}\n${e.message}`;
    console.error(message);
    throw new Error(message, { cause: e });
  }
}

test(`chromium: ${runs} random runs from seed ${firstSeed}, at most ${seconds} s`, async () => {
  const browser = await launch('chromium');
  try {
    const page = await newPage(browser);
    await open(page);
    const stats = { runs: 0, actions: 0, refused: 0, resizes: 0, restarts: 0, ends: 0 };
    const started = Date.now();
    for (let i = 0; i < runs && Date.now() - started < seconds * 1000; ++i) {
      if (stats.resizes) await resize(page, 501, 387, 1);
      await run(page, firstSeed + i, stats);
      stats.runs++;
    }
    console.log(`soak: ${JSON.stringify(stats)} in ${((Date.now() - started) / 1000).toFixed(1)} s, seeds ${firstSeed}..${firstSeed + stats.runs - 1}`);
  } finally {
    await browser.close();
  }
});
