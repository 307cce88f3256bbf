#!/usr/bin/env bash
# Builds the quiz and its tests twice, plain and under AddressSanitizer with
# UndefinedBehaviorSanitizer, then the web page, then the Windows program, and
# runs every test in each build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

build_and_test build-test
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp":print_suppressions=0 \
  build_and_test build-sanitize -DHQ_SANITIZE=ON

# The web page, built with emscripten, and its tests: the core in WebAssembly
# against the native core, the page in real browsers.
echo "[test $(date +%H:%M:%S)] web: build (scripts/build-web.sh)"
scripts/build-web.sh
echo "[test $(date +%H:%M:%S)] web: tests"
ctest --test-dir build-web --output-on-failure

# The Windows program, cross-built (Qt for Windows comes from its cache, built
# there once), and its tests under Wine: the headless ones and the installer's
# end-to-end run.
echo "[test $(date +%H:%M:%S)] Windows: build (scripts/build-windows.sh)"
scripts/build-windows.sh
echo "[test $(date +%H:%M:%S)] Windows: tests under Wine"
ctest --test-dir build-windows --output-on-failure -j"$jobs"
echo "[test $(date +%H:%M:%S)] Windows: done"
