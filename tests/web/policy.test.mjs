// The page's Content-Security-Policy as the built file carries it: its
// directives exactly (the hashes aside), and its hashes exactly those of the
// inline scripts and styles that follow it. A browser reports what a policy
// refuses, never what it allows too much (an 'unsafe-eval' in place of
// 'wasm-unsafe-eval' breaks nothing): so the file itself is read here.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const pagePath = process.env.HQ_WEB_PAGE || fileURLToPath(new URL('../../build-web/history-quiz.html', import.meta.url));
const html = readFileSync(pagePath, 'utf8');

// What a browser hashes: the element's text, as UTF-8.
const sha256 = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const isHash = (token) => /^'sha(256|384|512)-[A-Za-z0-9+/]+={0,2}'$/.test(token);

// The elements of a kind, with their attributes and text (the build lets no
// inlined text hold its own end tag).
const elements = (tag) => [...html.matchAll(new RegExp(`<${tag}\\b([^>]*)>([\\s\\S]*?)</${tag}>`, 'gi'))]
  .map((m) => ({ attributes: m[1].trim(), text: m[2], at: m.index }));
// The markup alone, the scripts' and styles' texts taken out.
const markup = html.replace(/<(script|style)\b[^>]*>[\s\S]*?<\/\1>/gi, '');

test('the policy: its directives exactly, and the hashes of exactly the inline scripts and styles after it', () => {
  const metas = [...html.matchAll(/<meta\s+http-equiv="Content-Security-Policy"\s+content="([^"]*)">/gi)];
  assert.equal(metas.length, 1, 'one policy, in the form the build writes');
  assert.equal((markup.match(/content-security-policy/gi) || []).length, 1, 'no policy in another form');
  const policy = metas[0][1];
  assert.doesNotMatch(policy, /&/, 'no character reference to decode in the policy');

  const directives = policy.split(';').map((d) => d.trim().split(/\s+/)).filter((d) => d[0]);
  assert.deepEqual(directives.map((d) => d.filter((t) => !isHash(t)).join(' ')), [
    "default-src 'none'",
    "script-src 'wasm-unsafe-eval'",
    'style-src',
    "base-uri 'none'",
    "form-action 'none'",
  ]);
  const hashes = (name) => directives.find((d) => d[0] === name).filter(isHash);
  for (const d of directives)
    if (!['script-src', 'style-src'].includes(d[0])) assert.deepEqual(d.filter(isHash), [], `no hash in ${d[0]}`);

  const scripts = elements('script');
  const styles = elements('style');
  assert.ok(scripts.length >= 2 && styles.length >= 1, `the page's scripts and style found (${scripts.length}, ${styles.length})`);
  // A policy in a <meta> holds for what comes after it only.
  assert.ok(metas[0].index < Math.min(...[...scripts, ...styles].map((e) => e.at)), 'the policy before every script and style');
  // Inline, with no attribute: nothing loaded from elsewhere (src), no data block.
  for (const e of [...scripts, ...styles]) assert.equal(e.attributes, '', `an element with attributes: ${e.attributes}`);
  assert.equal((html.match(/<script\b/gi) || []).length, scripts.length, 'every script read');
  assert.equal((html.match(/<style\b/gi) || []).length, styles.length, 'every style read');

  const sorted = (list) => [...list].sort();
  assert.deepEqual(sorted(hashes('script-src')), sorted(new Set(scripts.map((e) => sha256(e.text)))), 'script-src: the scripts\' hashes');
  assert.deepEqual(sorted(hashes('style-src')), sorted(new Set(styles.map((e) => sha256(e.text)))), 'style-src: the style\'s hashes');
});

test('no markup the policy refuses: no style attribute, no inline event handler', () => {
  const tags = markup.match(/<[a-z][^>]*>/gi) || [];
  assert.ok(tags.length > 20, `the markup's tags found (${tags.length})`);
  assert.deepEqual(tags.filter((t) => /\s(style|on[a-z]+)\s*=/i.test(t)), []);
});
