// axe-core finds nothing on any state of the page: a question, the warning,
// the results window, the score box over it. axe runs in the isolated world
// that puppeteer keeps beside the page (a DevTools-protocol world in Chromium,
// a WebDriver BiDi sandbox in Firefox): it sees the page's DOM, the page's
// scripts do not see it, and the page's CSP, which allows no script but the
// page's own, does not apply to code the protocol evaluates there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { browsers, launch, newPage, open, finishQuiz, waitState } from './browser.mjs';

const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

async function audit(page) {
  const realm = page.mainFrame().isolatedRealm();
  if (!(await realm.evaluate('typeof axe'))?.startsWith?.('object')) await realm.evaluate(axeSource);
  const json = await realm.evaluate(`axe.run(document, { resultTypes: ['violations'] }).then((r) => JSON.stringify({
    violations: r.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
      nodes: v.nodes.map((n) => n.target.join(' ') + ': ' + n.failureSummary) })),
    passes: r.passes.length }))`);
  return JSON.parse(json);
}

// Each state in turn, as one run meets them.
const states = {
  question: (page) => open(page),
  warning: async (page) => { await page.keyboard.press('Enter'); await waitState(page, 'warning'); },
  score: async (page) => {
    await page.keyboard.press('Escape');
    await waitState(page, 'question');
    await finishQuiz(page, 1);
  },
  results: async (page) => { await page.keyboard.press('Enter'); await waitState(page, 'results'); },
};

for (const browserName of browsers) {
  test(`${browserName}: axe-core finds no violation on ${Object.keys(states).join(', ')}`, async () => {
    const browser = await launch(browserName);
    try {
      const page = await newPage(browser);
      const found = {};
      for (const [state, reach] of Object.entries(states)) {
        await reach(page);
        const { violations, passes } = await audit(page);
        assert.ok(passes > 10, `axe ran its rules on ${state} (${passes} passed)`);
        if (violations.length) found[state] = violations;
        assert.equal(await page.evaluate(() => typeof window.axe), 'undefined', 'axe kept out of the page');
        await waitState(page, state);
      }
      assert.deepEqual(found, {});
    } finally {
      await browser.close();
    }
  });
}
