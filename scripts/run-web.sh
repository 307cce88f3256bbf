#!/usr/bin/env bash
# Builds the quiz's web page (scripts/build-web.sh) and opens it in this
# machine's browser; without one it says where the file is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
page=$(cd "${HQ_WEB_BUILD:-build-web}" && pwd)/history-quiz.html
url=file://$page

if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
  if command -v xdg-open >/dev/null; then exec xdg-open "$url"; fi
  for browser in chromium firefox-esr firefox; do
    if command -v "$browser" >/dev/null; then
      # As root Chromium starts only without its sandbox.
      if [[ $browser == chromium && $(id -u) == 0 ]]; then exec chromium --no-sandbox "$url"; fi
      exec "$browser" "$url"
    fi
  done
fi
echo "No browser to open it here: open $page in any browser (Chromium 109+, Firefox 115+)."
