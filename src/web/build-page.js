#!/usr/bin/env node
// Inlines the page into one file: the template's <!-- styles -->,
// <!-- layout scripts --> and <!-- scripts --> marks become <style> and
// <script> elements holding the given files (at the end, the wasm module's
// element, then one holding the page's scripts), and <!-- csp --> the policy that
// allows exactly those elements, by their SHA-256 hashes, and the compiling
// of the WebAssembly. Question 1 is written into the question window's markup
// from the core itself (the module, run here under node), as the page's own
// DrawQuestions draws it, so that the first paint shows it without waiting for
// any script: its text, caption and options, the boxes past its count hidden,
// and nothing of which options are right. Prints the file's size and its gzip
// size.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// Debian's acorn (emscripten's own dependency), wherever this node is from.
function loadAcorn() {
  try {
    return require('acorn');
  } catch (e) {
    return require('/usr/share/nodejs/acorn');
  }
}

// Debian's terser (node-terser), likewise.
function loadTerser() {
  try {
    return require('terser');
  } catch (e) {
    return require('/usr/share/nodejs/terser');
  }
}

// The scripts as the browser gets them: the page's own without comments,
// white space or long local names, the core's module (emscripten's glue, with
// long names) also with its dead code dropped. The browser reads all of it
// before the first paint; the names the scripts share stay.
async function minify(file, text, compress) {
  const out = await loadTerser().minify(text, {
    ecma: 2020, compress: compress && { passes: 2 }, mangle: true, format: { comments: false },
  });
  if (!out.code) throw new Error(`${file}: terser gave nothing`);
  return out.code + '\n';
}

// The style sheet without its comments and runs of white space (no string in
// it holds either).
function minifyCss(file, text) {
  const out = text.replace(/\/\*[\s\S]*?\*\//g, '').replace(/\s+/g, ' ').replace(/ ?([{};]) ?/g, '$1').trim();
  if (/\/\*|\*\//.test(out)) throw new Error(`${file}: a comment left open`);
  return out + '\n';
}

// Chromium 109 and Firefox ESR 115 both take ECMAScript 2022 and nothing
// later: a script written in newer syntax fails the build here rather than a
// student's browser.
const ECMA_VERSION = 2022;
function checkSyntax(name, text) {
  try {
    loadAcorn().parse(text, { ecmaVersion: ECMA_VERSION, sourceType: 'script' });
  } catch (e) {
    throw new Error(`${name}: not ECMAScript ${ECMA_VERSION}: ${e.message}`);
  }
}

function parseArgs(argv) {
  const args = { styles: [], layoutScripts: [], scripts: [] };
  let list = null;
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--template' || a === '--core' || a === '--out') {
      args[a.slice(2)] = argv[++i];
      list = null;
    } else if (a === '--styles' || a === '--layout-scripts' || a === '--scripts') {
      list = args[a.slice(2).replace(/-(\w)/g, (_, c) => c.toUpperCase())];
    } else if (list) {
      list.push(a);
    } else {
      throw new Error(`unexpected argument ${a}`);
    }
  }
  for (const key of ['template', 'core', 'out'])
    if (!args[key]) throw new Error(`--${key} missing`);
  return args;
}

function hash(text) {
  return `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

// An inlined text must not end its element early nor open an HTML comment
// inside a script, which would change how the rest of the page is parsed.
function checkInlinable(name, text, tag) {
  const bad = new RegExp(`</${tag}|<!--|<script`, 'i');
  const m = bad.exec(text);
  if (m) throw new Error(`${name}: "${m[0]}" cannot stand inside <${tag}>`);
}

function element(tag, file, text, hashes) {
  checkInlinable(file, text, tag);
  hashes.push(hash(text));
  return `<${tag}>${text}</${tag}>`;
}

const escapeText = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const escapeAttr = (s) => escapeText(s).replace(/"/g, '&quot;');

// The element of the template with this id, as its start tag and content up
// to its end tag, exactly once; edit(start, content) gives them back changed.
function editElement(page, tag, id, edit) {
  const re = new RegExp(`(<${tag}\\b[^>]*\\bid="${id}"[^>]*>)([\\s\\S]*?)(</${tag}>)`, 'g');
  const found = [...page.matchAll(re)];
  if (found.length !== 1) throw new Error(`template: <${tag} id="${id}"> found ${found.length} times, not once`);
  const [whole, start, content, end] = found[0];
  const [newStart, newContent] = edit(start, content);
  return page.slice(0, found[0].index) + newStart + newContent + end + page.slice(found[0].index + whole.length);
}

function setAttr(start, name, value) {
  const attr = value === true ? ` ${name}` : ` ${name}="${escapeAttr(value)}"`;
  const re = new RegExp(`\\s${name}(="[^"]*")?(?=[\\s>])`);
  return re.test(start) ? start.replace(re, () => attr) : start.replace(/>$/, () => `${attr}>`);
}

// Question n into the template, as DrawQuestions(n) (scripts/form1.js) draws
// it; the legend marked, so that the page knows the question is drawn.
// Each field and box carries autocomplete="off": else Firefox puts back, on a
// reload, the last text and ticks over the question drawn here.
function drawQuestion(page, n, q) {
  page = editElement(page, 'textarea', 'Memo1', (start) => [
    setAttr(setAttr(start, 'aria-label', `Вопрос №${n}. ${q.text}`), 'autocomplete', 'off'),
    // The parser drops a newline right after <textarea>.
    (q.text.startsWith('\n') ? '\n' : '') + escapeText(q.text)]);
  page = editElement(page, 'legend', 'GroupBox1Caption', (start) => [
    setAttr(start, 'data-hq-drawn', String(n)), escapeText(`Вопрос №${n}`)]);
  for (let k = 1; k <= 5; ++k) {
    page = editElement(page, 'label', `CheckBoxLabel${k}`, (start, content) => {
      const spans = content.match(/<span>[^<]*<\/span>/g) || [];
      if (spans.length !== 1) throw new Error(`template: CheckBoxLabel${k} needs one <span> for its text`);
      const text = k <= q.count ? q.options[k - 1] : '';
      const box = content.match(/<input\b[^>]*>/g) || [];
      if (box.length !== 1) throw new Error(`template: CheckBoxLabel${k} needs one <input>`);
      return [k > q.count ? setAttr(start, 'hidden', true) : start,
        content.replace(/<span>[^<]*<\/span>/, () => `<span>${escapeText(text)}</span>`)
          .replace(/<input\b[^>]*>/, (tag) => setAttr(tag, 'autocomplete', 'off'))];
    });
  }
  return page;
}

// The core's own first question, from a freshly loaded bank; only the texts
// and the count are taken.
async function firstQuestion(coreFile) {
  const core = await require(path.resolve(coreFile))();
  core.LoadBank();
  const n = core.CurQuestion();
  const q = core.Question(n);
  if (!q) throw new Error(`${coreFile}: no question ${n} after LoadBank`);
  return { n, q: { text: q.text, count: q.count, options: [...q.options] } };
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  let page = fs.readFileSync(args.template, 'utf8');
  const { n, q } = await firstQuestion(args.core);
  page = drawQuestion(page, n, q);
  const read = (f) => fs.readFileSync(f, 'utf8').replace(/\s+$/, '\n');

  const styleHashes = [];
  const styles = args.styles.map((f) => element('style', f, minifyCss(f, read(f)), styleHashes));
  const scriptHashes = [];
  // The files as one element, in order: each element costs the browser a
  // little before the first paint.
  const script = async (files, compress) => {
    const texts = files.map(read);
    files.forEach((f, k) => checkSyntax(f, texts[k]));
    const name = files.join(' + ');
    const text = texts.join('');
    // Together, too: one file may not declare again what another has.
    if (files.length > 1) checkSyntax(name, text);
    return element('script', name, await minify(name, text, compress), scriptHashes);
  };
  const layoutScripts = args.layoutScripts.length ? [await script(args.layoutScripts, false)] : [];
  // The core's module stays an element of its own, as the tests run it alone.
  const scripts = [await script([args.core], true), await script(args.scripts, false)];

  const csp = [
    "default-src 'none'",
    `script-src ${scriptHashes.join(' ')} 'wasm-unsafe-eval'`,
    `style-src ${styleHashes.join(' ')}`,
    "base-uri 'none'",
    "form-action 'none'",
  ].join('; ');

  const marks = {
    '<!-- csp -->': `<meta http-equiv="Content-Security-Policy" content="${csp}">`,
    '<!-- styles -->': styles.join('\n'),
    '<!-- layout scripts -->': layoutScripts.join('\n'),
    '<!-- scripts -->': scripts.join('\n'),
  };
  for (const [mark, text] of Object.entries(marks)) {
    const at = page.indexOf(mark);
    if (at < 0 || page.indexOf(mark, at + 1) >= 0) throw new Error(`${args.template}: ${mark} must appear once`);
    // A function replacement: the texts hold '$' patterns of their own.
    page = page.replace(mark, () => text);
  }

  fs.writeFileSync(args.out, page);
  const bytes = Buffer.byteLength(page);
  const gz = zlib.gzipSync(page, { level: 9 }).length;
  console.log(`${args.out}: ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB), gzip ${gz} bytes (${(gz / 1024).toFixed(1)} KiB)`);
}

main().catch((e) => {
  console.error(e instanceof Error ? e.message : e);
  process.exit(1);
});
