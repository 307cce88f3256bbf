#!/usr/bin/env node
// Inlines the page into one file: the template's <!-- styles --> and
// <!-- scripts --> marks become <style> and <script> elements holding the
// given files (the wasm module first), and <!-- csp --> the policy that
// allows exactly those elements, by their SHA-256 hashes, and the compiling
// of the WebAssembly. Prints the file's size and its gzip size.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const zlib = require('zlib');

// Debian's acorn (emscripten's own dependency), wherever this node is from.
function loadAcorn() {
  try {
    return require('acorn');
  } catch (e) {
    return require('/usr/share/nodejs/acorn');
  }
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
  const args = { styles: [], scripts: [] };
  let list = null;
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--template' || a === '--core' || a === '--out') {
      args[a.slice(2)] = argv[++i];
      list = null;
    } else if (a === '--styles' || a === '--scripts') {
      list = args[a.slice(2)];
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

function main() {
  const args = parseArgs(process.argv.slice(2));
  let page = fs.readFileSync(args.template, 'utf8');
  const read = (f) => fs.readFileSync(f, 'utf8').replace(/\s+$/, '\n');

  const styleHashes = [];
  const styles = args.styles.map((f) => element('style', f, read(f), styleHashes));
  const scriptHashes = [];
  const scripts = [args.core, ...args.scripts].map((f) => {
    const text = read(f);
    checkSyntax(f, text);
    return element('script', f, text, scriptHashes);
  });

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

main();
