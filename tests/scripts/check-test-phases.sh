#!/usr/bin/env bash
# scripts/test.sh itself, as CI runs it, on a copy of it whose steps are
# stand-ins: the install, build and test commands it calls (cmake, ctest and
# the project's scripts) succeed, or fail where a case says. What CI reads of
# a run is its exit status and the summary of its phases: a failed step must
# fail its phase even when the phase's later steps pass, a failed phase must
# fail the run, and the phases after it still run.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/scripts" "$tree/bin"
cp "$here/scripts/test.sh" "$tree/scripts/"
cat >"$tree/bin/stand-in" <<'STEP'
#!/usr/bin/env bash
# Notes its call; fails with status 3 where the glob HQ_FAIL fits the call.
call="${0##*/} $*"
echo "$call" >>"$HQ_CALLS"
# shellcheck disable=SC2053 # a glob on purpose
[[ -n $HQ_FAIL && $call == $HQ_FAIL ]] && exit 3
exit 0
STEP
chmod +x "$tree/bin/stand-in"
for step in bin/cmake bin/ctest scripts/install-deps.sh scripts/build-web.sh scripts/build-windows.sh; do
  ln -s "$tree/bin/stand-in" "$tree/$step"
done

failed=0
# step that fails (a glob; - for none) | the phases' results in the summary, in
# order: packages, Linux plain, Linux sanitized, web build, web tests, Qt for
# Windows, Windows build, Windows tests (none where the phase does not run).
while IFS='|' read -r fail want; do
  [[ -z $fail || $fail == '#'* ]] && continue
  fail=$(xargs <<<"$fail") want=$(xargs <<<"$want")
  [[ $fail == - ]] && fail=''
  calls=$tree/calls
  : >"$calls"
  out=$(cd "$tree" && PATH=$tree/bin:$PATH HQ_CALLS=$calls HQ_FAIL=$fail bash scripts/test.sh 2>&1)
  status=$?
  # The summary: the lines under its heading, "  NAME  M.M min  RESULT".
  got=$(sed -n '/^\[test [0-9:]*\] phases /,$ s/^  .* [0-9]*\.[0-9] min  \(.*\)$/\1/p' <<<"$out" | sed 's/ //g' | xargs)
  problem=''
  [[ $got == "$want" ]] || problem="summary '$got', wanted '$want'"
  if [[ $want == *FAILED* ]]; then
    ((status != 0)) || problem+=" the run ended 0 with a failed phase"
  else
    ((status == 0)) || problem+=" the run ended $status with every phase ok"
  fi
  # A phase stops at its failed step.
  if [[ $fail == 'cmake -S . -B build-test'* ]] && grep -q '^cmake --build build-test' "$calls"; then
    problem+=" the plain phase went on building after its configure failed"
  fi
  [[ -z $problem ]] && continue
  echo "FAIL (${fail:-nothing fails}): $problem"
  echo "$out" | tail -n 15 | sed 's/^/    /'
  failed=1
done <<'TABLE'
-                            | ok ok ok ok ok ok ok ok
# A phase's first step fails, its last passes: the phase failed.
cmake -S . -B build-test *   | ok FAILED(3) ok ok ok ok ok ok
cmake --build build-sanitize * | ok ok FAILED(3) ok ok ok ok ok
# A phase's last step.
ctest --test-dir build-web * | ok ok ok ok FAILED(3) ok ok ok
install-deps.sh*             | FAILED(3) ok ok ok ok ok ok ok
# Without Qt for Windows the Windows phases cannot run.
build-windows.sh --qt-only   | ok ok ok ok ok FAILED(3)
ctest --test-dir build-windows * | ok ok ok ok ok ok ok FAILED(3)
TABLE
((failed)) || echo "ok: each failed step fails its phase and the run, and the summary says which"
exit "$failed"
