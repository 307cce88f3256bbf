// The bank as the C++ core holds it, read from src/core/bank.cpp itself, and the
// quiz's rules written again here: the tests' expectations come from the source
// of the bank, not from the page or the module that the page is built from.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const bankSource = fileURLToPath(new URL('../../src/core/bank.cpp', import.meta.url));

// The rows are brace lists of numbers and string literals (adjacent literals
// joined, as the compiler joins them); comments are skipped.
function tokens(text) {
  const out = [];
  const re = /\s+|\/\/[^\n]*|\/\*[\s\S]*?\*\/|"((?:[^"\\\n]|\\.)*)"|(\d+)|([{},;])/gy;
  let m;
  while (re.lastIndex < text.length) {
    const at = re.lastIndex;
    m = re.exec(text);
    if (!m || m.index !== at) throw new Error(`bank.cpp: cannot read at offset ${at}: ${text.slice(at, at + 40)}`);
    if (m[1] !== undefined) {
      if (/\\/.test(m[1])) throw new Error(`bank.cpp: escape sequences are not read here: ${m[1]}`);
      const last = out[out.length - 1];
      if (last && last.type === 'string') last.value += m[1];
      else out.push({ type: 'string', value: m[1] });
    } else if (m[2] !== undefined) out.push({ type: 'number', value: Number(m[2]) });
    else if (m[3] !== undefined) out.push({ type: m[3] });
  }
  return out;
}

function parse(toks) {
  let i = 0;
  function value() {
    const t = toks[i++];
    if (t.type === 'number' || t.type === 'string') return t.value;
    if (t.type !== '{') throw new Error(`bank.cpp: unexpected ${t.type}`);
    const list = [];
    while (toks[i].type !== '}') {
      list.push(value());
      if (toks[i].type === ',') ++i;
    }
    ++i;
    return list;
  }
  const outer = value(); // {{ rows }}
  return outer.length === 1 && Array.isArray(outer[0]) && Array.isArray(outer[0][0]) ? outer[0] : outer;
}

export function loadBank(file = bankSource) {
  const text = readFileSync(file, 'utf8');
  const start = text.indexOf('BankRows = ');
  if (start < 0) throw new Error('bank.cpp: no BankRows initialiser');
  const rows = parse(tokens(text.slice(start + 'BankRows = '.length)));
  if (rows.length !== 50) throw new Error(`bank.cpp: ${rows.length} rows, not 50`);
  return rows.map(([count, right, question, options], n) => {
    if (options.length !== count) throw new Error(`bank.cpp: row ${n + 1} has ${options.length} options, count ${count}`);
    return { number: n + 1, count, right: right.filter((k) => k !== 0), question, options };
  });
}

// Rounds half to even, as the core's nearbyint does, in integers.
export function percent(got, total) {
  if (total === 0) return 0;
  const q = Math.floor((100 * got) / total);
  const twice = 2 * (100 * got - q * total);
  return twice > total || (twice === total && q % 2 === 1) ? q + 1 : q;
}

// answers[n - 1] is the set of ticked option numbers accepted for question n.
export function expectedResults(bank, answers) {
  let total = 0;
  let got = 0;
  const missed = [];
  bank.forEach((q, n) => {
    for (const k of q.right) {
      ++total;
      if (answers[n].has(k)) ++got;
      else missed.push(`№${q.number} ${q.question}`);
    }
  });
  return { got, total, score: `Правильных ответов: ${got}\n${percent(got, total)}%`, missed };
}

// The quiz as the test expects the page to run it.
export class QuizModel {
  constructor(bank) {
    this.bank = bank;
    this.restart();
  }
  restart() {
    this.current = 1;
    this.ticks = new Set();
    this.answers = [];
    this.state = 'question';
  }
  get question() { return this.bank[this.current - 1]; }
  toggle(k) {
    if (this.state !== 'question' || k < 1 || k > this.question.count) return false;
    if (this.ticks.has(k)) this.ticks.delete(k);
    else this.ticks.add(k);
    return true;
  }
  accept() {
    if (this.state !== 'question') return;
    if (this.ticks.size === 0) {
      this.state = 'warning';
      return;
    }
    this.answers.push(this.ticks);
    this.ticks = new Set();
    if (++this.current > this.bank.length) this.state = 'score';
  }
  closeBox() {
    if (this.state === 'warning') this.state = 'question';
    else if (this.state === 'score') this.state = 'results';
  }
  results() { return expectedResults(this.bank, this.answers); }
}
