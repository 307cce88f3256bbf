#!/usr/bin/env bash
# CTest's emulator for a Windows build made on Linux: runs a Windows program
# (or one of Wine's own, such as wineboot) under Wine and passes its exit
# status on. The prefix is the caller's WINEPREFIX, made by `wineboot -i`.
#   run-under-wine.sh PROGRAM [ARGS...]
set -euo pipefail
: "${WINEPREFIX:?run-under-wine.sh: WINEPREFIX is not set}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
# Debian's wine64 package has no wrapper in PATH, only the loader itself.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
exec "$wine" "$@"
