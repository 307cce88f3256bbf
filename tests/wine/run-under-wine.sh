#!/usr/bin/env bash
# CTest's emulator for a Windows build made on Linux: runs a Windows program
# (or one of Wine's own, such as wineboot) under Wine and passes its exit
# status on. The prefix is the caller's WINEPREFIX, made by prefix.sh, whose
# X server Wine draws on.
#   run-under-wine.sh PROGRAM [ARGS...]
set -euo pipefail
: "${WINEPREFIX:?run-under-wine.sh: WINEPREFIX is not set}"
export WINEPREFIX WINEDEBUG=${WINEDEBUG:--all}
if [[ -s $WINEPREFIX/x-display ]]; then
  export DISPLAY=:$(cat "$WINEPREFIX/x-display")
fi
# Wine gives a Windows program no variable of Linux Qt's (QT_*), but passes
# WINEQT_* on as QT_*: the tests' QT_QPA_PLATFORM and the like.
for name in $(compgen -e | grep '^QT_' || true); do
  export "WINE$name=${!name}"
done
# Debian's wine64 package has no wrapper in PATH, only the loader itself.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
exec "$wine" "$@"
