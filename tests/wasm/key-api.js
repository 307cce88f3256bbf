// Emitted inside the test's module (--post-js, after the page's core-api.js):
// RightMarks(n), question n's options 1..count as right or not, in order.
Module['RightMarks'] = function (n) {
  const bits = _hq_right_marks(n);
  const right = [];
  for (let k = 1; k <= _hq_count(n); ++k) right.push((bits & (1 << (k - 1))) !== 0);
  return right;
};
