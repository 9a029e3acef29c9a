#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, in the build tree's own 32-bit prefix.
#   wine.sh PREFIX --create          makes the prefix, once for each build tree
#   wine.sh PREFIX PROGRAM [ARG...]  runs the program there
# Nothing waits for input or needs a display: standard input is empty, no display is named,
# and the Mono and Gecko installers, which would ask, are switched off.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ "${1:-}" = --create ]; then
  ready=$WINEPREFIX/.yawkeep-ready
  [ -e "$ready" ] && exit 0
  # A prefix that was left half made is made again.
  rm -rf "$WINEPREFIX"
  wineboot -i </dev/null
  wineserver -w
  touch "$ready"
  exit 0
fi
exec wine "$@" </dev/null
