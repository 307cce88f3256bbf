// A whole run of the page asks for nothing outside its file, stores nothing,
// and trips its own Content-Security-Policy nowhere: every request is seen by
// the browser's interception, every use of storage by wrappers put in before
// the page's own script runs, and every violation by a listener put in as early.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { browsers, launch, newPage, open, pageUrl, waitState, finishQuiz } from './browser.mjs';

// Runs in the page before its own script.
function spy() {
  const seen = { csp: [], storage: [] };
  Object.defineProperty(window, '__hqSeen', { value: seen });
  document.addEventListener('securitypolicyviolation',
    (e) => seen.csp.push(`${e.violatedDirective} ${e.blockedURI} ${e.sourceFile}:${e.lineNumber}`), true);
  const wrap = (proto, name, what) => {
    const orig = proto && proto[name];
    if (typeof orig !== 'function') return;
    proto[name] = function (...args) {
      seen.storage.push(`${what}.${name}`);
      return orig.apply(this, args);
    };
  };
  for (const m of ['getItem', 'setItem', 'removeItem', 'clear', 'key']) wrap(Storage.prototype, m, 'Storage');
  for (const m of ['open', 'deleteDatabase', 'databases']) wrap(window.IDBFactory && IDBFactory.prototype, m, 'indexedDB');
  for (const m of ['open', 'keys', 'has', 'match', 'delete']) wrap(window.CacheStorage && CacheStorage.prototype, m, 'caches');
  const cookie = Object.getOwnPropertyDescriptor(Document.prototype, 'cookie');
  Object.defineProperty(Document.prototype, 'cookie', {
    configurable: true,
    get() { seen.storage.push('document.cookie read'); return cookie.get.call(this); },
    set(v) { seen.storage.push('document.cookie written'); cookie.set.call(this, v); },
  });
}

// What a page may have left behind, read around the wrappers.
async function leftBehind(page) {
  const kept = await page.evaluate(async () => {
    const seen = window.__hqSeen;
    const before = seen.storage.length;
    const out = {
      localStorage: localStorage.length, sessionStorage: sessionStorage.length,
      indexedDB: indexedDB.databases ? (await indexedDB.databases()).map((d) => d.name) : [],
      caches: window.caches ? await caches.keys().catch(() => []) : [],
      cookie: document.cookie,
    };
    seen.storage.length = before; // our own reads
    return out;
  });
  return { ...kept, cookies: (await page.cookies()).map((c) => c.name) };
}

for (const browserName of browsers) {
  test(`${browserName}: a whole run requests nothing, stores nothing, violates no policy`, async () => {
    const browser = await launch(browserName);
    try {
      const page = await newPage(browser);
      const requests = [];
      const consoleLines = [];
      const errors = [];
      await page.setRequestInterception(true);
      page.on('request', (r) => {
        if (r.url() === pageUrl) r.continue();
        else {
          requests.push(`${r.method()} ${r.url().slice(0, 120)}`);
          r.abort();
        }
      });
      page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.evaluateOnNewDocument(spy);

      await open(page);
      assert.ok(await page.evaluate(() => !!window.__hqSeen), 'the listeners were in before the page ran');
      // Every state once: a refused answer, the end, the restart, «Выход», a resize.
      await page.keyboard.press('Enter');
      await waitState(page, 'warning');
      await page.keyboard.press('Escape');
      await waitState(page, 'question');
      await page.setViewport({ width: 320, height: 568, deviceScaleFactor: 2 });
      await finishQuiz(page, 2);
      await page.keyboard.press('Enter');
      await waitState(page, 'results');
      await page.keyboard.press('Escape');
      await waitState(page, 'question');
      await page.keyboard.press('Digit1');
      await page.keyboard.press('Enter');
      await page.click('#N2');
      await page.waitForFunction(() => document.getElementById('GroupBox1Caption').textContent.trim() === 'Вопрос №1');

      const seen = await page.evaluate(() => ({ csp: [...window.__hqSeen.csp], storage: [...window.__hqSeen.storage] }));
      assert.deepEqual(requests, [], 'requests outside the file');
      assert.deepEqual(seen.storage, [], 'storage used');
      assert.deepEqual(await leftBehind(page), {
        localStorage: 0, sessionStorage: 0, indexedDB: [], caches: [], cookie: '', cookies: [],
      });
      assert.deepEqual(seen.csp, [], 'Content-Security-Policy violations');
      assert.deepEqual(consoleLines.filter((l) => /content.security|csp|refused|blocked/i.test(l)), [], 'console');
      assert.deepEqual(errors, [], 'page errors');
    } finally {
      await browser.close();
    }
  });
}
