#!/usr/bin/env bash
# Installs the Debian package on a fresh minimal Debian 12 made with
# debootstrap, as `apt-get install ./history-quiz_*.deb` on a new machine
# would, and shows what it pulled in and that the program starts there:
# offscreen, and on an X server (Xvfb) with the window caption checked.
# Needs root and the Debian mirrors; the new system lives in a scratch folder
# under /tmp and is removed at the end. Takes a few minutes.
#
# usage: scripts/check-fresh-install.sh path/to/history-quiz_VERSION_ARCH.deb
#   HQ_MIRROR  the Debian mirror (default http://deb.debian.org/debian)
set -euo pipefail

(($# == 1)) && [[ -f $1 ]] || {
  echo "usage: $0 path/to/history-quiz_VERSION_ARCH.deb" >&2
  echo "  make one with: cmake --build BUILD-DIR --target package" >&2
  exit 2
}
deb=$(realpath "$1")
mirror=${HQ_MIRROR:-http://deb.debian.org/debian}
((EUID == 0)) || { echo "$0: needs root (debootstrap, chroot)" >&2; exit 2; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap

scratch=$(mktemp -d /tmp/hq-fresh.XXXXXX)
root=$scratch/root
cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }
started=$SECONDS
took() { echo "   ($((SECONDS - started)) s so far)"; }

echo "== debootstrap --variant=minbase bookworm"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
  { tail -n 20 "$scratch/debootstrap.log"; exit 1; }
took
mount -t proc proc "$root/proc"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${mirror%/debian}/debian-security bookworm-security main
EOF
in_root apt-get update -q >/dev/null

cp "$deb" "$root/tmp/"
pkg=/tmp/$(basename "$deb")
in_root dpkg-query -W -f='${Package}\n' | sort >"$scratch/before"

echo "== what apt's default (with Recommends) would add on top of Depends alone"
in_root apt-get install -s "$pkg" | sed -n 's/^Inst \([^ ]*\).*/\1/p' | sort >"$scratch/with-recommends"
in_root apt-get install -s --no-install-recommends "$pkg" | sed -n 's/^Inst \([^ ]*\).*/\1/p' | sort >"$scratch/depends-only"
comm -13 "$scratch/depends-only" "$scratch/with-recommends" | tr '\n' ' '
echo

echo "== apt-get install --no-install-recommends $pkg"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$pkg" >"$scratch/install.log" 2>&1 ||
  { tail -n 30 "$scratch/install.log"; exit 1; }
in_root dpkg-query -W -f='${Package}\n' | sort >"$scratch/after"
pulled=$(comm -13 "$scratch/before" "$scratch/after")
echo "pulled in $(wc -l <<<"$pulled") packages; the Qt ones: $(grep -i qt <<<"$pulled" | tr '\n' ' ')"
echo "all: $(tr '\n' ' ' <<<"$pulled")"
took

echo "== offscreen: the program must still be running when timeout ends it"
status=0
in_root env QT_QPA_PLATFORM=offscreen timeout 5 history-quiz >"$scratch/offscreen.log" 2>&1 || status=$?
((status == 124)) || { cat "$scratch/offscreen.log"; echo "FAIL: offscreen start ended with status $status"; exit 1; }
echo "ok: still running after 5 s"

echo "== on an X server: Xvfb and xdotool added to the new system for this only"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xdotool >"$scratch/x.log" 2>&1 ||
  { tail -n 30 "$scratch/x.log"; exit 1; }
caption=$(sed -n 's/^Name=//p' "$root/usr/share/applications/example.history_quiz.HistoryQuiz.desktop")
cat >"$root/tmp/x-start.sh" <<'EOF'
#!/bin/bash
# Inside the new system: a private X server, the program, and its window's caption.
set -u
mkdir -m 700 -p /tmp/runtime
Xvfb -displayfd 3 -screen 0 1024x768x24 3>/tmp/display 2>/tmp/xvfb.log &
xvfb=$!
for _ in $(seq 100); do [[ -s /tmp/display ]] && break; sleep 0.1; done
export DISPLAY=:$(head -n 1 /tmp/display) XDG_RUNTIME_DIR=/tmp/runtime
history-quiz 2>/tmp/quiz.log &
quiz=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$quiz" 2>/dev/null | head -n 1)
[[ -n $window ]] && xdotool getwindowname "$window"
sleep 2
kill -0 "$quiz" 2>/dev/null && alive=1 || alive=0
kill "$quiz" "$xvfb" 2>/dev/null
wait
((alive)) || { cat /tmp/quiz.log >&2; exit 1; }
EOF
title=$(in_root bash /tmp/x-start.sh) || { echo "FAIL: the program ended under Xvfb"; exit 1; }
[[ $title == "$caption" ]] || { echo "FAIL: window caption '$title', desktop entry Name '$caption'"; exit 1; }
echo "ok: window «$title» shown and still up after 2 s"
took
echo "PASS: $(basename "$deb") installs on a fresh Debian 12 and starts; $((SECONDS - started)) s"
