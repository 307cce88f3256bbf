#!/usr/bin/env bash
# Installs the Debian package on a fresh minimal Debian of each release named
# (Debian 12 "bookworm" and Debian 13 "trixie" by default), made with
# debootstrap from that release's own packages, as `apt-get install
# ./history-quiz_*.deb` on a new machine would; shows what it pulled in (Qt's
# and glibc's versions among them) and that the program starts there:
# offscreen, and on an X server (Xvfb, installed in the new system) with its
# window's caption and question 1 checked. Needs root and Debian's archive;
# each new system lives in a scratch folder under /tmp and is removed at the
# end. Takes a few minutes a release. It fails if any release fails.
#
# usage: scripts/check-fresh-install.sh path/to/history-quiz_VERSION_ARCH.deb [RELEASE...]
#   HQ_MIRROR, HQ_SECURITY_MIRROR  the Debian archive and its security updates
#     (default: the machine's own Debian entries, scripts/lib/debian-mirror.sh);
#     without a security entry the release is checked without its updates.
# Question 1's window is kept as fresh-install-RELEASE.png beside the package.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/lib/debian-mirror.sh"
source "$here/tests/e2e/xserver.sh"

(($# >= 1)) && [[ -f $1 ]] || {
  echo "usage: $0 path/to/history-quiz_VERSION_ARCH.deb [bookworm|trixie ...]" >&2
  echo "  make one with: cmake --build BUILD-DIR --target package" >&2
  exit 2
}
deb=$(realpath "$1")
shift
releases=("$@")
((${#releases[@]})) || releases=(bookworm trixie)
for release in "${releases[@]}"; do
  [[ $release =~ ^[a-z]+$ ]] || { echo "$0: '$release' is not a Debian release's name" >&2; exit 2; }
done
((EUID == 0)) || { echo "$0: needs root (debootstrap, chroot)" >&2; exit 2; }
mirror=$(debian_mirror)
security=$(debian_mirror security 2>/dev/null) || security=''
# Xvfb runs in the new system; the window is found and photographed from here.
"$here/scripts/install-deps.sh" debootstrap xdotool imagemagick x11-utils >/dev/null
caption=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards './usr/share/applications/*.desktop' | sed -n 's/^Name=//p')
[[ -n $caption ]] || { echo "$0: no desktop entry Name in $deb" >&2; exit 2; }

# check RELEASE: the whole check on a new system of that release, in a subshell
# of its own; prints a summary line into $summary.
check() {
  local release=$1 started=$SECONDS
  # Not local: the subshell's exit trap, after check has returned, needs them.
  scratch=$(mktemp -d /tmp/hq-fresh.XXXXXX)
  root=$scratch/root
  quiz=''
  # Whatever runs in the new system (the program, Xvfb, a daemon apt started),
  # known by its root folder, is ended before the folder goes. (The test's
  # own -ef, not a readlink a process: on a busy machine those took seconds.)
  root_pids() {
    local p
    for p in /proc/[0-9]*; do
      [[ $p/root -ef $root ]] && echo "${p#/proc/}"
    done
    return 0
  }
  none_in_root() { [[ -z $(root_pids) ]]; }
  cleanup() {
    local pids
    pids=$(root_pids)
    # shellcheck disable=SC2086,SC2046 # one id a word
    if [[ -n $pids ]]; then
      kill $pids 2>/dev/null
      poll 10 none_in_root || kill -KILL $(root_pids) 2>/dev/null
    fi
    wait 2>/dev/null
    mountpoint -q "$root/proc" && umount "$root/proc"
    rm -rf --one-file-system "$scratch"
  }
  trap cleanup EXIT
  in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }
  # For a job in the background: the job is the command itself, so $! names it.
  in_root_job() { exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }
  took() { echo "   ($((SECONDS - started)) s so far)"; }
  fail() { echo "FAIL ($release): $*"; echo "$release: FAIL after $((SECONDS - started)) s: $*" >>"$summary"; exit 1; }

  echo "== $release: debootstrap --variant=minbase $release (from $mirror)"
  debootstrap --variant=minbase "$release" "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
    { tail -n 20 "$scratch/debootstrap.log"; fail "debootstrap"; }
  took
  mount -t proc proc "$root/proc"
  {
    echo "deb $mirror $release main"
    echo "deb $mirror $release-updates main"
    [[ -n $security ]] && echo "deb $security $release-security main"
  } >"$root/etc/apt/sources.list"
  [[ -n $security ]] || echo "   (no security entry on this machine: $release without its security updates)"
  in_root apt-get update -q >"$scratch/update.log" 2>&1 || { tail -n 20 "$scratch/update.log"; fail "apt-get update"; }

  cp "$deb" "$root/tmp/"
  local pkg=/tmp/${deb##*/}
  in_root dpkg-query -W -f='${Package}\n' | sort >"$scratch/before"

  echo "== $release: what apt's default (with Recommends) would add on top of Depends alone"
  in_root apt-get install -s "$pkg" | sed -n 's/^Inst \([^ ]*\).*/\1/p' | sort >"$scratch/with-recommends"
  in_root apt-get install -s --no-install-recommends "$pkg" | sed -n 's/^Inst \([^ ]*\).*/\1/p' | sort >"$scratch/depends-only"
  local extra
  extra=$(comm -13 "$scratch/depends-only" "$scratch/with-recommends" | wc -l)
  echo "$extra more: $(comm -13 "$scratch/depends-only" "$scratch/with-recommends" | tr '\n' ' ')"

  echo "== $release: apt-get install --no-install-recommends $pkg"
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$pkg" >"$scratch/install.log" 2>&1 ||
    { tail -n 30 "$scratch/install.log"; fail "apt-get install"; }
  in_root dpkg-query -W -f='${Package}\n' | sort >"$scratch/after"
  local pulled count qt_core qt glibc
  pulled=$(comm -13 "$scratch/before" "$scratch/after" | grep -vx history-quiz)
  count=$(wc -l <<<"$pulled")
  # Debian 13 renamed Qt's libraries for 64-bit time (libqt6core6t64).
  qt_core=$(grep -m 1 '^libqt6core6' <<<"$pulled") || fail "no Qt Core among the packages pulled"
  qt=$(in_root dpkg-query -W -f='${Version}' "$qt_core")
  glibc=$(in_root dpkg-query -W -f='${Version}' libc6)
  echo "pulled in $count packages; Qt $qt, glibc $glibc; the Qt ones: $(grep -i qt <<<"$pulled" | tr '\n' ' ')"
  echo "all, with versions:"
  # shellcheck disable=SC2086 # one package name a word
  in_root dpkg-query -W -f='${Package}=${Version}\n' $pulled | tr '\n' ' ' | fold -s -w 110 | sed 's/^/  /'
  echo
  took

  echo "== $release: offscreen: the program must still be running when timeout ends it"
  local status=0
  in_root env QT_QPA_PLATFORM=offscreen timeout 5 history-quiz >"$scratch/offscreen.log" 2>&1 || status=$?
  ((status == 124)) || { cat "$scratch/offscreen.log"; fail "offscreen start ended with status $status"; }
  echo "ok: still running after 5 s"

  echo "== $release: on an X server: Xvfb added to the new system for this only"
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb >"$scratch/x.log" 2>&1 ||
    { tail -n 30 "$scratch/x.log"; fail "installing xvfb"; }
  local xvfb_version
  xvfb_version=$(in_root dpkg-query -W -f='${Version}' xvfb)
  # Xvfb picks a display free both in the new system and on this machine (its
  # abstract socket is shared), so the tools here reach it as DISPLAY.
  mkfifo "$root/tmp/displayfd"
  in_root_job sh -c 'exec Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>/tmp/displayfd' 2>"$scratch/xvfb.log" &
  local n
  n=$(timeout 30 head -n 1 "$root/tmp/displayfd") || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }
  export DISPLAY=:$n
  poll 15 server_answers || fail "Xvfb on :$n does not answer"
  mkdir -m 700 "$root/tmp/runtime"
  in_root_job env DISPLAY=":$n" XDG_RUNTIME_DIR=/tmp/runtime history-quiz >"$scratch/quiz.log" 2>&1 &
  quiz=$!
  local window
  window=$(wait_window 60 "^${caption}\$") || { cat "$scratch/quiz.log"; fail "no window named «$caption» within 60 s"; }
  # Painted once two shots a moment apart agree.
  local shot=$scratch/a.png
  same_pixels() { compare -metric AE "$1" "$2" null: 2>&1 | grep -qx '0'; }
  settled() { import -window "$window" "$scratch/a.png" && sleep 0.3 && import -window "$window" "$scratch/b.png" && same_pixels "$scratch/a.png" "$scratch/b.png"; }
  poll 20 settled || fail "the window keeps changing"
  local out=${deb%/*}/fresh-install-$release.png
  cp "$shot" "$out"
  local boxes
  boxes=$(tick_squares "$shot") || fail "cannot read the window's picture"
  ((boxes == 3)) || fail "the window shows $boxes empty tick squares, not question 1's 3 (see $out)"
  kill -0 "$quiz" 2>/dev/null || { cat "$scratch/quiz.log"; fail "the program ended under Xvfb"; }
  echo "ok: window «$(xdotool getwindowname "$window")» with question 1's three options; kept as $out"
  took
  local secs=$((SECONDS - started))
  echo "PASS ($release): ${deb##*/} installs on a fresh $release and starts; $secs s"
  echo "$release: PASS in $secs s: $count packages pulled; Qt $qt, glibc $glibc, Xvfb $xvfb_version; question 1 shown; $extra more with Recommends" >>"$summary"
}

# tick_squares PNG: the empty tick squares (white insides) down the column of
# the option boxes, 17 pixels in, in the window's lower half: question 1 has
# three, the question text's white box ends above the half.
tick_squares() {
  local h
  h=$(identify -format '%h' "$1") || return 1
  convert "$1" -crop "1x$((h / 2))+17+$((h / 2))" +repage -colorspace gray -depth 8 txt:- |
    sed -n 's/^0,\([0-9]*\):.*gray(\([0-9.]*\)%\{0,1\}).*/\2/p' |
    awk '{ white = ($1 == 100 || $1 == 255) } white && !prev { n++ } { prev = white } END { print n + 0 }'
}

summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
failed=0
for release in "${releases[@]}"; do
  # A subshell of its own, with set -e holding in it (it would not on the left
  # of || or in an if); a failed release does not stop the next.
  set +e
  (set -e; check "$release")
  status=$?
  set -e
  ((status == 0)) || failed=1
done
echo "== summary"
cat "$summary"
exit "$failed"
