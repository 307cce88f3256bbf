// Figures, not a test: the page in headless Chromium against a floor page
// that shows the same texts and controls as static HTML with no script.
//   start-up: from navigation to question 1 painted (median of the loads);
//   accept: from the click on «Принять ответ» to the next question painted,
//           median and worst over the 50 answers;
//   the file's size, plain and gzipped.
// "Painted" is the first point after the frame that shows the change: a
// requestAnimationFrame callback sees the change in the DOM, and a task it
// posts runs once that frame is drawn. The same probe, put in by the DevTools
// protocol before any of the page's scripts, measures both pages.
// Each figure is taken at every CPU throttling rate in HQ_BENCH_CPU (Chromium's
// own, as DevTools sets it: 4 is a low-end phone or an old school PC).
// Usage: node bench/web/bench.mjs [page.html]
//   HQ_BENCH_LOADS: loads per start-up figure (41); HQ_BENCH_CPU: rates (1,4,6)
// A page's first paint waits for the next frame after its parse, anywhere in
// a frame's 16.7 ms: one load's start-up spreads over that much, and a median
// of 15 loads still moved the ratio by a tenth from run to run.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { loadBank } from '../../tests/web/bank.mjs';
import { launch, pagePath } from '../../tests/web/browser.mjs';

const quizPath = resolve(process.argv[2] || pagePath);
const loads = Number(process.env.HQ_BENCH_LOADS || 41);
const rates = (process.env.HQ_BENCH_CPU || '1,4,6').split(',').map(Number);
if (rates.some((r) => !(r >= 1))) throw new Error(`HQ_BENCH_CPU: rates of 1 or more, comma-separated, not "${process.env.HQ_BENCH_CPU}"`);
// The start-up's goal at each rate, where there is one.
const startGoal = { 1: '≤ 1.00', 4: '≤ 1.10' };
const bank = loadBank();

// The floor: every question of the bank as static HTML, one shown at a time by
// CSS; «Принять ответ» is a label that checks the next question's hidden radio,
// so the browser alone redraws, with no script at all.
function floorPage() {
  const esc = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/"/g, '&quot;');
  const radios = bank.map((q) => `<input type="radio" name="step" class="step" id="s${q.number}"${q.number === 1 ? ' checked' : ''}>`).join('');
  const rules = bank.map((q) => `#s${q.number}:checked~#q${q.number}`).join(',');
  const questions = bank.map((q) => `<div class="q" id="q${q.number}">
<textarea class="memo" readonly aria-label="Вопрос №${q.number}. ${esc(q.question)}">${esc(q.question)}</textarea>
<fieldset><legend class="caption">Вопрос №${q.number}</legend>
${q.options.map((o, i) => `<label><input type="checkbox"> ${esc(o)}</label>`).join('\n')}
</fieldset>
<label class="button" for="s${q.number + 1}">Принять ответ</label></div>`).join('\n');
  return `<!DOCTYPE html><html lang="ru" data-hq-state="question"><head><meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Тестирование по дисциплине "История" №1</title>
<style>body{margin:0;font:13px sans-serif;background:#f0f0f0}.step,.q{display:none}${rules}{display:block}
nav{height:22px}.memo{display:block;margin:0 2px;width:calc(100vw - 13px);height:calc(50vh - 30px);resize:none;font:inherit}
fieldset{margin:10px 2px 0;width:calc(100vw - 13px);min-height:calc(50vh - 70px);box-sizing:border-box}
fieldset label{display:block}.button{display:inline-block;margin:5px;padding:4px 8px;border:1px solid #888;background:#e1e1e1}</style>
</head><body><nav><button type="button">Выход</button></nav>${radios}
${questions}
</body></html>`;
}

// Put in before anything of the page: records when question n is first painted.
function probe() {
  const marks = {};
  Object.defineProperty(window, '__hqMarks', { value: marks });
  let input = 0;
  addEventListener('click', (e) => { input = e.timeStamp; }, true);
  const shown = () => {
    // The quiz's question is on screen once its caption is drawn and seen
    // (the window is kept unseen until it is laid out): the page's state
    // turns to «question» later, when the focus is given.
    const caption = document.getElementById('GroupBox1Caption');
    if (caption) {
      const text = caption.textContent.trim();
      return /^Вопрос №\d+$/.test(text) && getComputedStyle(caption).visibility === 'visible' ? text : null;
    }
    const q = [...document.querySelectorAll('.q')].find((e) => e.offsetParent !== null || e.getClientRects().length);
    return q ? q.querySelector('.caption').textContent.trim() : null;
  };
  const frame = () => {
    const now = shown();
    if (now && !(now in marks)) {
      const from = input;
      setTimeout(() => { marks[now] = { painted: performance.now(), input: from }; }, 0);
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2; };
const ms = (x) => `${x.toFixed(1)} ms`;

// One tab, loaded again each time: a new tab opened behind a closing one
// sometimes got no frames at all.
async function benchPage(browser, rate) {
  const page = await browser.newPage();
  await page.bringToFront();
  await page.setViewport({ width: 501, height: 387 });
  await page.evaluateOnNewDocument(probe);
  // Kept by the tab over its navigations.
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  return page;
}

// The page's own word that it takes input: the quiz sets it once the core has
// started and the focus is given; the floor page carries it from the start.
const ready = (page) => page.waitForFunction(() => document.documentElement.dataset.hqState === 'question', { polling: 50 });

// Loads url and returns when question 1 was painted, once the page is ready.
// A tab now and then gets no frame at all (on a busy machine, or at its first
// load): that load is taken again, and said so.
async function load(page, url) {
  for (let attempt = 1; ; ++attempt) {
    try {
      await page.goto('about:blank');
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.__hqMarks['Вопрос №1'], { polling: 50, timeout: 20000 });
      const painted = await page.evaluate(() => window.__hqMarks['Вопрос №1'].painted);
      await ready(page);
      return painted;
    } catch (e) {
      if (attempt === 3) throw e;
      console.error(`${url}: no question 1 painted (${e.message}); loaded again`);
    }
  }
}

// The pages taken in turn, load by load, so that a machine busy for a while
// slows both alike. Returns each page's times, in the order of urls.
async function startUp(browser, urls, rate) {
  const times = urls.map(() => []);
  const page = await benchPage(browser, rate);
  for (let i = 0; i < loads; ++i)
    for (const [u, url] of urls.entries()) times[u].push(await load(page, url));
  await page.close();
  return times;
}

async function accepts(browser, url, tick, rate) {
  const page = await benchPage(browser, rate);
  await load(page, url);
  const times = [];
  for (let n = 1; n < bank.length; ++n) {
    if (tick) await page.click('#CheckBox1');
    const button = tick ? '#Button2' : `#q${n} .button`;
    await page.click(button);
    const next = `Вопрос №${n + 1}`;
    await page.waitForFunction((c) => window.__hqMarks[c], { polling: 20 }, next);
    const m = await page.evaluate((c) => window.__hqMarks[c], next);
    times.push(m.painted - m.input);
  }
  await page.close();
  return times;
}

const floorDir = join(dirname(quizPath), 'bench');
mkdirSync(floorDir, { recursive: true });
const floorPath = join(floorDir, 'floor.html');
writeFileSync(floorPath, floorPage());

const bytes = readFileSync(quizPath);
const browser = await launch('chromium');
try {
  const quizUrl = pathToFileURL(quizPath).href;
  const floorUrl = pathToFileURL(floorPath).href;
  await startUp(browser, [floorUrl, quizUrl], 1); // warm the disk cache and the browser for both
  const rows = [['', 'quiz', 'floor', 'quiz / floor', 'goal']];
  for (const rate of rates) {
    const at = `, CPU ${rate}×`;
    const [startQuiz, startFloor] = await startUp(browser, [quizUrl, floorUrl], rate);
    const acceptQuiz = await accepts(browser, quizUrl, true, rate);
    const acceptFloor = await accepts(browser, floorUrl, false, rate);
    rows.push(
      [`start-up to question 1 painted, median of ${loads}${at}`, ms(median(startQuiz)), ms(median(startFloor)), (median(startQuiz) / median(startFloor)).toFixed(2), startGoal[rate] || ''],
      [`accept to next question painted, median of 49${at}`, ms(median(acceptQuiz)), ms(median(acceptFloor)), (median(acceptQuiz) / median(acceptFloor)).toFixed(2), ''],
      [`accept to next question painted, worst of 49${at}`, ms(Math.max(...acceptQuiz)), ms(Math.max(...acceptFloor)), '', rate === 1 ? '< 16 ms' : '']);
  }
  const version = await browser.version();
  console.log(`${version}, headless, 501×387; ${quizPath}`);
  const widths = rows[0].map((_, c) => Math.max(...rows.map((r) => r[c].length)));
  for (const r of rows) console.log(r.map((cell, c) => (c ? cell.padStart(widths[c]) : cell.padEnd(widths[c]))).join('  '));
  console.log(`file: ${bytes.length} bytes, gzip -9: ${gzipSync(bytes, { level: 9 }).length} bytes (goal: under 150 KB)`);
  console.log(`floor page: ${floorPath}`);
} finally {
  await browser.close();
}
