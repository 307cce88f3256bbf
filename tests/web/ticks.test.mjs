// Ticks not yet accepted stay through whatever the browser does to the page:
// resizes, a zoom change, another tab in front; and the answer then accepted is
// the one ticked.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { loadBank, expectedResults } from './bank.mjs';
import { browsers, launch, newPage, open, resize, snapshot, click, finishQuiz, waitState } from './browser.mjs';

const bank = loadBank();

// What happens to the page between ticking and accepting, one case each.
const disturbances = {
  'a resize to a phone and back': async (page) => {
    await resize(page, 320, 568);
    await resize(page, 501, 387);
  },
  'a resize to 4K': async (page) => resize(page, 3840, 2160),
  // The browser's zoom is a new device pixel ratio with the CSS viewport shrunk by it.
  'a zoom to 200%': async (page) => resize(page, 640, 512, 2),
  'another tab in front, then this one': async (page) => {
    const other = await page.browser().newPage();
    await other.bringToFront();
    await other.close();
    await page.bringToFront();
  },
};

for (const browserName of browsers) {
  test(`${browserName}: ticks kept over resizes, zoom and tabs, and accepted as ticked`, async () => {
    const browser = await launch(browserName);
    try {
      const page = await newPage(browser, { width: 1280, height: 1024 });
      await open(page);
      const answers = [];
      const names = Object.keys(disturbances);
      for (const [i, name] of names.entries()) {
        const q = bank[i];
        // Two ticks, one by key and one by mouse, the first option left clear.
        const ticks = new Set([2, q.count]);
        await page.keyboard.press('Digit2');
        await click(page, `CheckBox${q.count}`);
        await disturbances[name](page);
        const snap = await snapshot(page);
        assert.equal(snap.caption, `Вопрос №${i + 1}`, name);
        assert.deepEqual(snap.options.map((o) => o.checked), [1, 2, 3, 4, 5].map((k) => ticks.has(k)), `ticks after ${name}`);
        answers.push(ticks);
        await click(page, 'Button2');
        await page.waitForFunction((c) => document.getElementById('GroupBox1Caption').textContent.trim() === c,
          {}, `Вопрос №${i + 2}`);
      }
      await resize(page, 1280, 1024);
      await finishQuiz(page, 1);
      while (answers.length < bank.length) answers.push(new Set([1]));
      const expected = expectedResults(bank, answers);
      const end = await snapshot(page);
      assert.equal(end.box.text, expected.score);
      assert.equal(end.form2.list, expected.missed.join('\n'));
      await page.keyboard.press('Escape');
      await waitState(page, 'results');
    } finally {
      await browser.close();
    }
  });
}
