#!/usr/bin/env bash
# Builds the quiz and its tests twice, plain and under AddressSanitizer with
# UndefinedBehaviorSanitizer, then the web page, then the Windows program, and
# runs every test in each build. Qt for Windows, the longest step on a new
# machine, is built first in the background, niced, while the Linux and web
# phases run. A failed phase fails the run; the phases after it still run,
# and the minutes of each are printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
log() { echo "[test $(date +%H:%M:%S)] $*"; }

phases=()
failed=0
# phase NAME COMMAND...: runs COMMAND with errexit in a subshell, times it.
phase() {
  local name=$1 start=$SECONDS rc
  shift
  log "$name"
  set +e
  (set -e; "$@")
  rc=$?
  set -e
  record "$name" $((SECONDS - start)) "$rc"
}
record() {
  local result=ok
  (($3 == 0)) || result="FAILED ($3)"
  phases+=("$(awk -v n="$1" -v s="$2" -v r="$result" 'BEGIN { printf "%-44s %5.1f min  %s", n, s / 60, r }')")
  (($3 == 0)) || failed=1
}

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}
sanitized() {
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
    build_and_test build-sanitize -DHQ_SANITIZE=ON
}

phase "packages (scripts/install-deps.sh)" scripts/install-deps.sh

# Its packages and Qt for Windows itself (a no-op once cached); its log is
# shown only if it fails.
mkdir -p build-windows
qt_log=build-windows/qt-for-windows.log
qt_start=$(date +%s)
rm -f "$qt_log.end"
# Its own end time: the wait below ends later, once the phases before it have.
(
  rc=0
  nice -n 10 scripts/build-windows.sh --qt-only >"$qt_log" 2>&1 || rc=$?
  date +%s >"$qt_log.end"
  exit "$rc"
) &
qt_pid=$!
log "Windows: Qt for Windows started in the background (log: $qt_log)"

phase "Linux: plain build and tests" build_and_test build-test
phase "Linux: sanitized build and tests" sanitized
# The web page, built with emscripten, and its tests: the core in WebAssembly
# against the native core, the page in real browsers.
phase "web: build (scripts/build-web.sh)" scripts/build-web.sh
# In parallel too: the browsers mostly wait, and one at a time they took 18
# minutes; Orca's run, which needs the machine to itself, says so to CTest.
phase "web: tests" ctest --test-dir build-web --output-on-failure -j"$jobs"

log "Windows: waiting for Qt for Windows"
set +e
wait "$qt_pid"
qt_rc=$?
set -e
record "Windows: Qt for Windows (background)" $(($(cat "$qt_log.end" 2>/dev/null || date +%s) - qt_start)) "$qt_rc"
if ((qt_rc)); then
  tail -60 "$qt_log"
else
  # The Windows program, cross-built against that Qt, and its tests under
  # Wine: the headless ones and the installers' end-to-end runs.
  phase "Windows: build (scripts/build-windows.sh)" scripts/build-windows.sh
  phase "Windows: tests under Wine" ctest --test-dir build-windows --output-on-failure -j"$jobs"
fi

log "phases (wall-clock minutes; the Qt build overlaps the Linux and web phases)"
printf '  %s\n' "${phases[@]}"
((failed == 0))
