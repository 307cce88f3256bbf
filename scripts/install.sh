#!/usr/bin/env bash
# Builds the quiz's Debian package and installs it system-wide, with its menu
# entry and icon; `apt-get remove history-quiz` takes it away again.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-package -j"$(nproc)" --target package
shopt -s nullglob
debs=(build-package/history-quiz_*.deb)
((${#debs[@]} == 1)) || { echo "$0: expected one package in build-package/, found ${#debs[@]}" >&2; exit 1; }
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "./${debs[0]}"
