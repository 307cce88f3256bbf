#!/usr/bin/env bash
# What the browser tests need: Debian's own Chromium and Firefox ESR, and the
# npm packages that drive and audit them (tests only, nothing shipped), at the
# versions package-lock.json pins.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/../../scripts/install-deps.sh" chromium firefox-esr fonts-dejavu-core libxml2-utils unzip
cd "$here"
# npm ci starts from nothing each time; skip it when the same lock is installed.
if ! cmp -s package-lock.json node_modules/.hq-installed-lock 2>/dev/null; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.hq-installed-lock
fi
