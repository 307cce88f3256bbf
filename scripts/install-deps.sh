#!/usr/bin/env bash
# Installs what building, running and testing the quiz needs, from Debian's
# packages, or the packages named on the command line instead. Does nothing
# when everything is already there.
set -euo pipefail

packages=("$@")
((${#packages[@]})) || packages=(
  g++ cmake make
  qt6-base-dev libgl-dev fonts-liberation2 fonts-dejavu-core # the program
  xvfb openbox xdotool x11-utils imagemagick # the end-to-end test and screenshots
  libbenchmark-dev                           # the benchmarks
  dpkg-dev desktop-file-utils file           # the Debian package and its test
  qt6-svg-dev lintian appstream appstream-compose man-db librsvg2-bin # icons, documents, metainfo
  qt6-wayland mutter kwin-wayland kwin-style-breeze weston # the Wayland tests
  orca speech-dispatcher espeak-ng speech-dispatcher-espeak-ng at-spi2-core dbus-daemon dbus-bin # the screen reader's tests
  strace x11-xkb-utils libreoffice-calc # the results folder's tests: nothing written, a Russian layout, the record in a spreadsheet
  unzip xclip # the Windows program under Wine: its portable copy, and message boxes read through the clipboard
  debootstrap # the fresh-install check's exit status, tested against an archive that is not there
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  here=$(dirname "$0")
  "$here/apt.sh" update -q
  DEBIAN_FRONTEND=noninteractive "$here/apt.sh" install -y -q --no-install-recommends "${missing[@]}"
fi
