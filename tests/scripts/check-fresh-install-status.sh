#!/usr/bin/env bash
# scripts/check-fresh-install.sh's exit status when its releases fail: here
# against a Debian archive that is not there (a closed port on this machine,
# no network), so each release's debootstrap fails. The script must go on to
# the next release, name both failures in its summary, and exit 1 (2 is its
# word for a wrong call), as CI and the one who runs it read it. Needs root,
# as the script does; skipped (77) without.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
((EUID == 0)) || { echo "skipped: needs root, as the script does"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A package with the one file the script reads before it starts: the desktop
# entry with the window's caption.
mkdir -p "$work/pkg/DEBIAN" "$work/pkg/usr/share/applications"
printf '%s\n' 'Package: hq-stand-in' 'Version: 1.0' 'Architecture: all' \
  'Maintainer: Tests <tests@example.org>' 'Description: a stand-in package' >"$work/pkg/DEBIAN/control"
printf '%s\n' '[Desktop Entry]' 'Type=Application' 'Name=Stand-in' 'Exec=true' \
  >"$work/pkg/usr/share/applications/hq-stand-in.desktop"
dpkg-deb --root-owner-group -b "$work/pkg" "$work/hq-stand-in_1.0_all.deb" >/dev/null || exit 1

# Port 9 (discard) on the loopback: nothing listens there, the connection is refused.
closed=http://127.0.0.1:9
out=$(HQ_MIRROR=$closed/debian HQ_SECURITY_MIRROR=$closed/debian-security \
  "$here/scripts/check-fresh-install.sh" "$work/hq-stand-in_1.0_all.deb" bookworm trixie 2>&1)
status=$?
summary=$(sed -n '/^== summary$/,$p' <<<"$out")
problem=''
((status == 1)) || problem="exit status $status, wanted 1;"
for release in bookworm trixie; do
  grep -q "^$release: FAIL after [0-9]* s: debootstrap\$" <<<"$summary" || problem+=" no debootstrap failure of $release in the summary;"
done
if [[ -n $problem ]]; then
  echo "FAIL: $problem"
  echo "$out" | tail -n 20 | sed 's/^/    /'
  exit 1
fi
echo "ok: both releases failed, named in the summary, and the script exited 1"
