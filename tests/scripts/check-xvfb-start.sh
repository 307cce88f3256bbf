#!/usr/bin/env bash
# The end-to-end scripts' own X server, started by several runs at the same
# moment (CTest runs them in parallel): each run must get a display of its
# own, served by its own live Xvfb. A run that took another's display for its
# own would drive that run's windows.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/xserver.sh"
runs=4
work=$(mktemp -d /tmp/hq-xvfb-start.XXXXXX)
cleanup() {
  local f
  for f in "$work"/run*.out; do
    [[ -s $f ]] && kill "$(cut -d' ' -f2 "$f")" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

# Each run waits for the same signal, then starts its server and says which
# display it took and which Xvfb serves it; it keeps the server until the end.
for i in $(seq "$runs"); do
  (
    poll 30 test -e "$work/go" || exit 1
    start_xvfb "$work/xvfb$i.log" || exit 1
    echo "$display $xvfb_pid" >"$work/run$i.out"
    poll 60 test -e "$work/done"
    kill "$xvfb_pid" 2>/dev/null
  ) &
done
touch "$work/go"
poll 60 bash -c "(( \$(cat '$work'/run*.out 2>/dev/null | wc -l) == $runs ))" ||
  { echo "FAIL: not every run started its X server"; exit 1; }

failures=0
declare -A owner
for f in "$work"/run*.out; do
  read -r display pid <"$f"
  if [[ -n ${owner[$display]:-} ]]; then
    echo "FAIL: runs ${owner[$display]} and ${f##*/} both took $display"
    failures=$((failures + 1))
  fi
  owner[$display]=${f##*/}
  kill -0 "$pid" 2>/dev/null || { echo "FAIL: ${f##*/}'s Xvfb on $display is not running"; failures=$((failures + 1)); }
done
touch "$work/done"
wait
((failures == 0)) || exit 1
echo "PASS: $runs runs, displays ${!owner[*]}"
