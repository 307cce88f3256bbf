#!/usr/bin/env bash
# Prints the web page's figures in headless Chromium against a static floor
# page: start-up, accept to paint, the file's size, at each of Chromium's CPU
# throttling rates in HQ_BENCH_CPU (default 1,4,6). Builds the page first when
# there is none. Figures, not a test: nothing here fails on a slow machine.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${HQ_WEB_BUILD:-build-web}
[[ -f $build/history-quiz.html ]] || scripts/build-web.sh
tests/web/install.sh
exec node bench/web/bench.mjs "$build/history-quiz.html"
