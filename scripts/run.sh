#!/usr/bin/env bash
# Builds the quiz and starts it on the current desktop.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target history-quiz
exec build/src/desktop/history-quiz
