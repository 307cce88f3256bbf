#!/usr/bin/env bash
# Start-up figures of the Windows program under Wine: the bench's probes,
# cross-built in build-windows/ (scripts/build-windows.sh first), launched by
# the Linux build's bench driver (build/, Release) through Wine, offscreen and
# on Wine's Windows platform on a private Xvfb with openbox.
#   scripts/bench-windows.sh [LAUNCHES]
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
launches=${1:-30}
step() { echo "[bench-windows $(date +%H:%M:%S)] $*" >&2; }

step "building the probes for Windows and the driver for Linux"
cmake --build build-windows --target bench-probes >/dev/null
[[ -f build/CMakeCache.txt ]] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target bench-driver bench-logic >/dev/null

work=$here/build-windows/bench-wine
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all QT_QPA_FONTDIR=$here/build-windows/fonts
export BENCH_EMULATOR=$here/tests/wine/run-under-wine.sh

source tests/e2e/xserver.sh
xvfb_pid='' wm_pid=''
cleanup() {
  [[ -n $wm_pid ]] && kill "$wm_pid" 2>/dev/null
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  true
}
trap cleanup EXIT
start_xvfb "$work/xvfb.log" || { echo "no X server would start" >&2; exit 1; }
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!

step "a fresh Wine prefix; its server kept running between the launches"
mkdir -p "$WINEPREFIX"
/usr/lib/wine/wineserver -p
"$BENCH_EMULATOR" wineboot -i >/dev/null 2>&1

step "measuring ($launches launches of each probe per platform)"
bin=$here/build-windows/bin
build/bench/bench-driver "$bin/bench-startup-quiz.exe" "$bin/bench-startup-minimal.exe" \
  "$bin/bench-startup-text.exe" "$bin/bench-responsiveness.exe" build/bench/bench-logic "$launches"
