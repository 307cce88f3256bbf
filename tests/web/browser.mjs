// Opens the built page in Debian's own browsers, headless, and reads the quiz's
// state off it by the element ids the page promises.
import puppeteer from 'puppeteer-core';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';

export const repoRoot = resolve(fileURLToPath(new URL('../..', import.meta.url)));
export const pagePath = resolve(process.env.HQ_WEB_PAGE || join(repoRoot, 'build-web/history-quiz.html'));
export const pageUrl = pathToFileURL(pagePath).href;

// Which browsers a test runs in: both unless HQ_BROWSERS names some.
export const browsers = (process.env.HQ_BROWSERS || 'chromium,firefox').split(',').filter(Boolean);

// A loaded 2-core machine answers slowly (a first Firefox start there took over
// 30 s); nothing here waits on a fixed delay.
const timeout = Number(process.env.HQ_WAIT_MS || 30000);

export async function launch(name) {
  if (!existsSync(pagePath)) throw new Error(`no page at ${pagePath}: build it with scripts/build-web.sh`);
  const profile = mkdtempSync(join(tmpdir(), `hq-${name}-`));
  let browser;
  if (name === 'chromium') {
    const args = [
      `--user-data-dir=${profile}`,
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
      '--disable-features=Translate', '--font-render-hinting=none',
    ];
    // Chromium's sandbox refuses to start as root.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    browser = await puppeteer.launch({
      executablePath: process.env.HQ_CHROMIUM || '/usr/bin/chromium',
      headless: true, args, protocolTimeout: 4 * timeout, timeout: 4 * timeout, defaultViewport: null,
      // Scroll bars taking room as on a desktop: puppeteer's headless hides
      // them, and a switch given again with =false does not undo that.
      ignoreDefaultArgs: ['--hide-scrollbars'],
    });
  } else if (name === 'firefox') {
    // Stock Firefox speaks WebDriver BiDi; Debian ships no geckodriver.
    browser = await puppeteer.launch({
      browser: 'firefox', protocol: 'webDriverBiDi',
      executablePath: process.env.HQ_FIREFOX || '/usr/bin/firefox-esr',
      headless: true, userDataDir: profile, protocolTimeout: 4 * timeout, timeout: 4 * timeout, defaultViewport: null,
      extraPrefsFirefox: { 'browser.translations.enable': false, 'app.update.enabled': false },
    });
  } else throw new Error(`unknown browser ${name}`);
  browser.hqName = name;
  const close = browser.close.bind(browser);
  browser.close = async () => {
    try { await close(); } finally { rmSync(profile, { recursive: true, force: true }); }
  };
  return browser;
}

export async function newPage(browser, { width = 501, height = 387, scale = 1 } = {}) {
  const page = await browser.newPage();
  page.setDefaultTimeout(timeout);
  await page.setViewport({ width, height, deviceScaleFactor: scale });
  return page;
}

// A new viewport (and zoom): the page hears of it at its next frame, so wait
// two frames before anything reads or clicks the layout.
export async function resize(page, width, height, scale = 1) {
  await page.setViewport({ width, height, deviceScaleFactor: scale });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
}

export async function open(page) {
  await page.goto(pageUrl, { waitUntil: 'load' });
  await waitState(page, 'question');
}

export async function waitState(page, state) {
  try {
    await page.waitForFunction((s) => document.documentElement.dataset.hqState === s, { polling: 'raf' }, state);
  } catch (e) {
    const now = await page.evaluate(() => document.documentElement.dataset.hqState).catch(() => '?');
    throw new Error(`page state stayed "${now}", waited for "${state}"`, { cause: e });
  }
}

// All a student sees and what has the focus, in one round trip.
// With `until`, waits first (up to `ms`, frame by frame) for the page's
// state and, if given, the question's caption: some changes come a task later.
export function snapshot(page, until = null, ms = 5000) {
  return page.evaluate(async (until, ms) => {
    const $ = (id) => document.getElementById(id);
    if (until) {
      const end = performance.now() + ms;
      const there = () => document.documentElement.dataset.hqState === until.state
        && (!until.caption || $('GroupBox1Caption').textContent.trim() === until.caption);
      while (!there() && performance.now() < end) await new Promise((r) => requestAnimationFrame(r));
    }
    const options = [];
    for (let k = 1; k <= 5; ++k) {
      const label = $(`CheckBoxLabel${k}`);
      options.push({ shown: !label.hidden && label.getClientRects().length > 0, text: label.innerText.trim(), checked: $(`CheckBox${k}`).checked });
    }
    const dlg = $('MessageDlg');
    const form2 = $('Form2');
    const form2Open = form2.open !== undefined ? form2.open : form2.getClientRects().length > 0;
    return {
      state: document.documentElement.dataset.hqState,
      title: document.title,
      memo: $('Memo1').value,
      memoName: $('Memo1').getAttribute('aria-label'),
      caption: $('GroupBox1Caption').textContent.trim(),
      options,
      focus: document.activeElement ? document.activeElement.id || document.activeElement.tagName : null,
      box: dlg.open ? { title: $('MessageDlgTitle').innerText.trim(), text: $('MessageDlgText').innerText.trim(), modal: dlg.matches(':modal') } : null,
      form2: form2Open ? {
        caption: $('Form2Caption').innerText.trim(), list: $('Form2Memo1').value,
        status: $('StatusBar1').innerText.trim(), closeName: $('Form2Close').getAttribute('aria-label') || $('Form2Close').innerText.trim(),
      } : null,
      pageInert: !!($('Memo1').closest('[inert]')),
    };
  }, until, ms);
}

// Where an element's centre is on screen, scrolled into view first, in one
// round trip: each round trip counts on a loaded machine.
export async function centre(page, id) {
  const at = await page.evaluate(async (id) => {
    const el = document.getElementById(id);
    if (!el) return `no #${id}`;
    // A smooth scroll still going (Space, or the page's own focus() on a box)
    // can carry the element away again: scroll it in until it stands still
    // inside the window for a frame.
    let r;
    for (let i = 0; i < 120; ++i) {
      el.scrollIntoView({ block: 'nearest', inline: 'nearest', behavior: 'instant' });
      r = el.getBoundingClientRect();
      await new Promise((done) => requestAnimationFrame(() => done()));
      const now = el.getBoundingClientRect();
      const inside = now.top >= 0 && now.left >= 0 && now.bottom <= innerHeight + 1 && now.right <= innerWidth + 1;
      if (now.left === r.left && now.top === r.top && inside) break;
    }
    if (!r.width || !r.height) return `#${id} has no box`;
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, id);
  if (typeof at === 'string') throw new Error(at);
  return at;
}

export async function click(page, id) {
  const { x, y } = await centre(page, id);
  await page.mouse.click(x, y);
}

// A question's options as the page should show them.
export function expectedOptions(q, ticks = new Set()) {
  return [1, 2, 3, 4, 5].map((k) => ({
    shown: k <= q.count, text: k <= q.count ? q.options[k - 1] : null, checked: ticks.has(k),
  }));
}

// Compares what matters of a snapshot's options to the model's (hidden ones' text aside).
export function optionsView(snap) {
  return snap.options.map((o) => ({ shown: o.shown, text: o.shown ? o.text : null, checked: o.checked }));
}

// Answers every question left by ticking option `k` with the keys (question 1
// onwards), and waits for the score box.
export async function finishQuiz(page, k = 1) {
  for (;;) {
    const n = await page.evaluate(() => document.getElementById('GroupBox1Caption').textContent.trim());
    await page.keyboard.press(`Digit${k}`);
    await page.keyboard.press('Enter');
    if (n === 'Вопрос №50') break;
    await page.waitForFunction((c) => document.getElementById('GroupBox1Caption').textContent.trim() !== c
      || document.documentElement.dataset.hqState !== 'question', { polling: 'raf' }, n);
  }
  await waitState(page, 'score');
}

// Brings the page to one of its states from a fresh start.
export async function reach(page, state) {
  await open(page);
  if (state === 'warning') {
    await page.keyboard.press('Enter');
    await waitState(page, 'warning');
  } else if (state === 'score' || state === 'results') {
    await finishQuiz(page);
    if (state === 'results') {
      await page.keyboard.press('Enter');
      await waitState(page, 'results');
    }
  }
}

// A key on the keypad as a student's keypad sends it: with Num Lock on the
// digit, with it off End, Down, Page Down... with the same code. Chromium
// gets both over the DevTools protocol (puppeteer's own Numpad keys there are
// the Num Lock off ones, without 5); Firefox gets WebDriver BiDi's keypad
// keys, whose table has no 5 with Num Lock off.
const sessions = new WeakMap();
async function cdpOf(page) {
  if (!sessions.has(page)) sessions.set(page, await page.createCDPSession());
  return sessions.get(page);
}

// Num Lock off: the key each keypad digit then gives, its Windows key code,
// and WebDriver's key for it.
const keypadOff = [
  ['Insert', 45, '\uE05C'], ['End', 35, '\uE056'], ['ArrowDown', 40, '\uE05B'], ['PageDown', 34, '\uE055'],
  ['ArrowLeft', 37, '\uE058'], ['Clear', 12, null], ['ArrowRight', 39, '\uE05A'], ['Home', 36, '\uE057'],
  ['ArrowUp', 38, '\uE059'], ['PageUp', 33, '\uE054'],
];

export async function pressKeypad(page, k, { numLock = true } = {}) {
  const [offKey, offCode, webDriverKey] = keypadOff[k];
  if (page.browser().hqName !== 'chromium') {
    // WebDriver has no keypad 5 without Num Lock: Firefox gets it with Num Lock on.
    return page.keyboard.press(numLock || !webDriverKey ? `Numpad${k}` : webDriverKey);
  }
  const cdp = await cdpOf(page);
  const key = numLock
    ? { key: String(k), code: `Numpad${k}`, windowsVirtualKeyCode: 96 + k, location: 3 }
    : { key: offKey, code: `Numpad${k}`, windowsVirtualKeyCode: offCode, location: 3 };
  await cdp.send('Input.dispatchKeyEvent', { type: numLock ? 'keyDown' : 'rawKeyDown', ...key, ...(numLock ? { text: String(k) } : {}) });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
}

// Alt+В: with a Russian layout the key «в» on the key D; with a Latin one the
// same key gives «d».
export async function pressAltV(page, { latin = false } = {}) {
  await page.keyboard.down('Alt');
  try {
    if (page.browser().hqName === 'chromium') {
      const cdp = await cdpOf(page);
      const key = { key: latin ? 'd' : 'в', code: 'KeyD', windowsVirtualKeyCode: 68, modifiers: 1 };
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    } else {
      await page.keyboard.press(latin ? 'KeyD' : 'в');
    }
  } finally {
    await page.keyboard.up('Alt');
  }
}

// Waits (frame by frame, up to `ms`) for the focus to be on #id, and returns
// where it is then: the element's id, else its tag name.
export function waitFocus(page, id, ms = 5000) {
  return page.evaluate(async (id, ms) => {
    const at = () => (document.activeElement ? document.activeElement.id || document.activeElement.tagName : null);
    const end = performance.now() + ms;
    while (at() !== id && performance.now() < end) await new Promise((r) => requestAnimationFrame(r));
    return at();
  }, id, ms);
}
