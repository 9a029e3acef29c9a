#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, in the build tree's own 32-bit prefix.
#   wine.sh PREFIX --create          makes the prefix, once for each build tree
#   wine.sh PREFIX PROGRAM [ARG...]  runs the program there
# A relative PREFIX is taken from the working directory. A wrong call prints the usage and exits
# with 2. Nothing waits for input or needs a display: standard input is empty, no display is
# named, and the Mono and Gecko installers, which would ask, are switched off.
set -euo pipefail

usage() {
  cat >&2 <<EOF
wine.sh: $1
usage: wine.sh PREFIX --create          make the Wine prefix PREFIX, once for each build tree
       wine.sh PREFIX PROGRAM [ARG...]  run the file PROGRAM under Wine in the prefix
The Windows build's prefix is build/windows/windows/wine-prefix, made by its first test run.
From the repository's root, for instance:
  windows/wine.sh build/windows/windows/wine-prefix build/windows/windows/Orbiter.exe \\
    --host build/windows/windows/by-hand --module build/windows/windows/Yawkeep.dll \\
    --sound build/windows/windows/sound --print-calls tests/scenarios/sound_connection.scn
EOF
  exit 2
}

[ $# -ge 2 ] || usage "a prefix and a program (or --create) are needed"
case $1 in
  /*) prefix=$1 ;;
  "") usage "the prefix is empty" ;;
  *) prefix=$PWD/$1 ;;
esac
shift
export WINEPREFIX=$prefix
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
ready=$WINEPREFIX/.yawkeep-ready

if [ "$1" = --create ]; then
  [ $# -eq 1 ] || usage "--create takes no more arguments"
  [ -e "$ready" ] && exit 0
  # A prefix that was left half made is made again; any other folder is not this script's to
  # clear.
  making=$WINEPREFIX/.yawkeep-making
  if [ -e "$WINEPREFIX" ] && [ ! -e "$making" ] && [ -n "$(ls -A "$WINEPREFIX")" ]; then
    usage "$prefix holds files that wine.sh did not make: name a new folder for the prefix"
  fi
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  touch "$making"
  wineboot -i </dev/null
  wineserver -w
  touch "$ready"
  rm "$making"
  exit 0
fi

[ -e "$ready" ] || usage "no prefix has been made in $prefix: make it with wine.sh $prefix --create"
[ -f "$1" ] || usage "$1: no such program"
exec wine "$@" </dev/null
