#!/usr/bin/env bash
# The Wine prefix the Windows build's tests run in, with the X server that
# Wine needs even for Qt's offscreen platform (it draws its desktop there).
#   prefix.sh start   a fresh prefix at $WINEPREFIX, made by `wineboot -i`,
#                     and an Xvfb of its own, its display in $WINEPREFIX/x-display
#   prefix.sh stop    ends the prefix's Wine server and its Xvfb
set -euo pipefail
: "${WINEPREFIX:?prefix.sh: WINEPREFIX is not set}"
here=$(cd "$(dirname "$0")" && pwd)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

stop() {
  WINEPREFIX=$WINEPREFIX "$wineserver" -k 2>/dev/null || true
  if [[ -s $WINEPREFIX/x-server.pid ]]; then
    kill "$(cat "$WINEPREFIX/x-server.pid")" 2>/dev/null || true
    rm -f "$WINEPREFIX/x-server.pid"
  fi
}

case ${1:-} in
start)
  [[ -d $WINEPREFIX ]] && stop
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  # Xvfb picks a free display and writes its number; detached, so that CTest
  # does not wait for it.
  setsid Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 \
    3>"$WINEPREFIX/x-display" >"$WINEPREFIX/x-server.log" 2>&1 </dev/null &
  echo $! >"$WINEPREFIX/x-server.pid"
  for _ in $(seq 150); do
    [[ -s $WINEPREFIX/x-display ]] && break
    sleep 0.1
  done
  [[ -s $WINEPREFIX/x-display ]] || { echo "prefix.sh: Xvfb did not start" >&2; cat "$WINEPREFIX/x-server.log" >&2; exit 1; }
  "$here/run-under-wine.sh" wineboot -i
  ;;
stop) stop ;;
*) echo "usage: prefix.sh start|stop" >&2; exit 2 ;;
esac
