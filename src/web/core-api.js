// Emitted inside the module (--post-js): the operations the page calls, with
// JavaScript values, over bindings.cpp's C functions (their _hq_ names and
// UTF8ToString are emscripten 3.1.6's own). Only these are handed on
// (scripts/core.js); every rule stays in the core.
/** @param {number} n @param {number} k */
function hqOption(n, k) { return UTF8ToString(_hq_option(n, k)); }
/** @param {number} bits @param {number} shift @param {number} count */
function hqMarked(bits, shift, count) {
  const marked = [];
  for (let k = 1; k <= count; ++k) if (bits & (1 << (shift + k - 1))) marked.push(k);
  return marked;
}

Module['LoadBank'] = function () { _hq_start_run(); };
Module['CurQuestion'] = function () { return _hq_current(); };
// { text, count, options: [text...] }, its options 1..count at indices
// 0..count-1; null outside 1..50.
Module['Question'] = function (n) {
  const count = _hq_count(n);
  if (count < 0) return null;
  const options = [];
  for (let k = 1; k <= count; ++k) options.push(hqOption(n, k));
  return { text: UTF8ToString(_hq_text(n)), count: count, options: options };
};
// { ticked: [k...], right: [k...], correct } for a question answered in this
// run, null for any other.
Module['Answered'] = function (n) {
  const bits = _hq_answered(n);
  if (bits < 0) return null;
  const count = _hq_count(n);
  return { ticked: hqMarked(bits, 0, count), right: hqMarked(bits, 8, count), correct: (bits & (1 << 16)) !== 0 };
};
// ticks: the five check boxes' states, in order.
Module['AcceptAnswer'] = function (ticks) {
  let bits = 0;
  for (let k = 0; k < 5; ++k) if (ticks[k]) bits |= 1 << k;
  return _hq_accept(bits) !== 0;
};
// masks: questions 1.. as given earlier, bit k-1 for option k; true when
// taken back in (once a page: bindings.cpp).
Module['RestoreAnswers'] = function (masks) {
  for (const mask of masks) _hq_restore_answer(mask);
  return _hq_restore() !== 0;
};
// The bank's fingerprint, 8 hex digits.
Module['BankPrint'] = function () { return (_hq_bank_print() >>> 0).toString(16).padStart(8, '0'); };
Module['CountScore'] = function () {
  const counts = _hq_counts() >>> 0;
  return { got: counts & 0xffff, total: counts >>> 16 };
};
Module['ScoreText'] = function () { return UTF8ToString(_hq_score_text()); };
Module['MissedLines'] = function () {
  const lines = [];
  for (let i = 0, count = _hq_missed_count(); i < count; ++i) lines.push(UTF8ToString(_hq_missed_line(i)));
  return lines;
};
