#!/usr/bin/env bash
# Builds the quiz for 64-bit Windows on Debian 12, as root, in one command:
# installs the cross compiler, Wine, NSIS and msitools, builds Qt for Windows once into
# a cache (scripts/build-qt-windows.sh), then the quiz from this tree into
# build-windows/, which ends with
#   build-windows/history-quiz-1.0.0-setup.exe         the installer
#   build-windows/history-quiz-1.0.0-windows-x64.zip   the portable copy
#   build-windows/history-quiz-1.0.0-x64.msi           the MSI package, for Group Policy
# Its tests run under Wine: ctest --test-dir build-windows
# With --qt-only it stops once Qt for Windows is in its cache.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
build=${HQ_WINDOWS_BUILD:-build-windows}
step() { echo "[build-windows $(date +%H:%M:%S)] $*"; }

step "1/4 packages: MinGW-w64, Wine, NSIS, msitools, host Qt for the build tools"
packages=(
  cmake ninja-build g++-mingw-w64-x86-64-posix # the cross compiler, for Qt and the quiz
  dpkg-dev xz-utils perl                       # Qt's sources from Debian and its build
  qt6-base-dev qt6-svg-dev                     # Qt's host tools (moc, uic, rcc) and the icon tool
  nsis                                         # the installer
  msitools wixl                                # the MSI package (wixl; msibuild, msiinfo to patch and check it)
  libxml2-utils                                # the administrative template's check (xmllint)
  wine64 fonts-wine                            # the tests; Wine's own fonts, Tahoma among them
)
scripts/install-deps.sh "${packages[@]}"

step "2/4 Qt for Windows (built once, about an hour; then taken from the cache)"
qt=$(scripts/build-qt-windows.sh)
step "    Qt for Windows in $qt"
# scripts/test.sh builds Qt first, beside the Linux tests, and the quiz later.
[[ ${1:-} == --qt-only ]] && exit 0

step "3/4 configuring $build"
# Qt's toolchain file loads ours, from this tree wherever Qt was built from.
"$qt/bin/qt-cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" >/dev/null

step "4/4 building the program, its tests, the installer, the MSI package and the portable copy"
nice cmake --build "$build" -j"$(nproc)"

step "done:"
ls -l "$build"/history-quiz-*-setup.exe "$build"/history-quiz-*-x64.msi "$build"/history-quiz-*-windows-x64.zip
