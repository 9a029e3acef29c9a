#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, in the build tree's own prefix: a 32-bit one
# (win32) for the 32-bit build, a 64-bit one (win64) for the x64 build.
#   wine.sh PREFIX ARCH --create          makes the prefix, once for each build tree
#   wine.sh PREFIX ARCH PROGRAM [ARG...]  runs the program there
# Nothing waits for input or needs a display: standard input is empty, no display is named,
# and the Mono and Gecko installers, which would ask, are switched off.
set -euo pipefail
export WINEPREFIX=$1 WINEARCH=$2
shift 2
case $WINEARCH in
  win32) loader=wine ;;
  # Debian's wine command prefers the 32-bit loader; a 64-bit program needs the 64-bit one.
  win64) loader=/usr/lib/wine/wine64 ;;
  *) echo "wine.sh: the prefix's architecture is win32 or win64, not $WINEARCH" >&2; exit 2 ;;
esac
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ "${1:-}" = --create ]; then
  ready=$WINEPREFIX/.yawkeep-ready
  [ -e "$ready" ] && exit 0
  # A prefix that was left half made is made again.
  rm -rf "$WINEPREFIX"
  "$loader" wineboot -i </dev/null
  wineserver -w
  touch "$ready"
  exit 0
fi
exec "$loader" "$@" </dev/null
