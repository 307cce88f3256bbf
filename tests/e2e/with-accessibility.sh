#!/usr/bin/env bash
# Runs a command with Qt's accessibility bridge on, as it is while a screen
# reader listens: its own X server and openbox, a private session bus with
# the AT-SPI bus on it, and the bridge told to stay on with no screen reader
# there. Exits with the command's status.
#
# usage: with-accessibility.sh COMMAND [ARGUMENT...]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"

(($# >= 1)) || {
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
}

work=$(mktemp -d /tmp/hq-a11y.XXXXXX)
display=''
# Every process started here, the AT-SPI bus among them, carries this; the
# clean-up ends exactly those.
export HQ_A11Y_RUN=$work

cleanup() {
  trap - EXIT
  end_tagged "HQ_A11Y_RUN=$work"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "FAIL: $*"
  exit 1
}

start_xvfb "$work/xvfb.log" || fail "could not start Xvfb"

export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/bus
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/dbus.log" 2>&1 &
poll 15 test -S "$work/bus" || fail "the session bus did not start"

# A desktop session starts the AT-SPI bus; Qt's bridge only looks for it.
dbus-send --session --print-reply --reply-timeout=30000 --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
  >"$work/a11y-bus.log" 2>&1 || fail "the AT-SPI bus did not start: $(cat "$work/a11y-bus.log")"

openbox >"$work/openbox.log" 2>&1 &
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 15 wm_up || fail "openbox did not come up"

status=0
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$@" || status=$?
exit "$status"
