#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, in the build tree's own prefix: a 32-bit one
# (win32) for the 32-bit build, a 64-bit one (win64) for the x64 build.
#   wine.sh PREFIX ARCH --create          makes the prefix, once for each build tree
#   wine.sh PREFIX ARCH PROGRAM [ARG...]  runs the program there
# A relative PREFIX is taken from the working directory. A wrong call prints the usage and exits
# with 2, as does a TMPDIR that is no folder that can be written (an empty one counts as unset),
# where Wine's server would make its folder. Nothing waits for input or needs a display:
# standard input is empty, no display is named, and the Mono and Gecko installers, which would
# ask, are switched off. Wine runs in a UTF-8 locale, the caller's or C.UTF-8. Ctrl+C and SIGTERM
# both reach the program as the Ctrl+C of its console, which lets it tidy up; the script then
# exits with 130 or 143.
set -euo pipefail

usage() {
  cat >&2 <<EOF
wine.sh: $1
usage: wine.sh PREFIX ARCH --create          make the Wine prefix PREFIX, once for each build tree
       wine.sh PREFIX ARCH PROGRAM [ARG...]  run the file PROGRAM under Wine in the prefix
ARCH is win32 for the 32-bit build, whose prefix is build/windows/windows/wine-prefix, and win64
for the x64 build, whose prefix is build/windows-x64/windows/wine-prefix; each build's first
test run makes its prefix. From the repository's root, for instance:
  windows/wine.sh build/windows/windows/wine-prefix win32 build/windows/windows/Orbiter.exe \\
    --host build/windows/windows/by-hand --module build/windows/windows/Yawkeep.dll \\
    --sound build/windows/windows/sound --print-calls tests/scenarios/sound_connection.scn
EOF
  exit 2
}

# Refuses the call with what is wrong, without the usage: nothing in the arguments is.
refuse() {
  echo "wine.sh: $1" >&2
  exit 2
}

[ $# -ge 3 ] || usage "a prefix, its architecture and a program (or --create) are needed"
case $1 in
  /*) prefix=$1 ;;
  "") usage "the prefix is empty" ;;
  *) prefix=$PWD/$1 ;;
esac
case $2 in
  win32) loader=wine ;;
  # Debian's wine command prefers the 32-bit loader; a 64-bit program needs the 64-bit one.
  win64) loader=/usr/lib/wine/wine64 ;;
  *) usage "the prefix's architecture is win32 or win64, not $2" ;;
esac
# Wine's server makes its folder in TMPDIR, else /tmp: one it cannot write is refused here, before
# Wine answers with a bare mkdir error.
if [ -z "${TMPDIR:-}" ]; then
  unset TMPDIR
elif [ ! -d "$TMPDIR" ] || [ ! -w "$TMPDIR" ] || [ ! -x "$TMPDIR" ]; then
  if [ ! -e "$TMPDIR" ]; then
    why="there is no such folder"
  elif [ ! -d "$TMPDIR" ]; then
    why="it is not a folder"
  else
    why="it is a folder that cannot be written"
  fi
  refuse "TMPDIR is $TMPDIR, where Wine's server makes its folder, but $why: name a folder \
that can be written, or unset TMPDIR for /tmp"
fi
export WINEPREFIX=$prefix WINEARCH=$2
shift 2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# Wine reads the arguments and the names of files in the locale's character set: in a UTF-8
# one, a name with letters beyond ASCII reaches the program as it stands on the disk.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
  export LC_ALL=C.UTF-8
fi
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
  "$loader" wineboot -i </dev/null
  wineserver -w
  touch "$ready"
  rm "$making"
  exit 0
fi

# The hint quotes the prefix as the shell reads it back, spaces and all.
[ -e "$ready" ] || usage "no prefix has been made in $prefix: make it with wine.sh \
$(printf %q "$prefix") $WINEARCH --create"
[ -f "$1" ] || usage "$1: no such program"

# Wine turns SIGINT into the console's Ctrl+C event, which a Windows program may handle; SIGTERM
# would end the program outright, in the middle of whatever it was writing. So the program runs
# in the background, and either signal is passed on to it as SIGINT: then the script waits for
# the program to end and exits as the signal would have ended it.
"$loader" "$@" </dev/null &
program=$!
stopped=
trap 'stopped=130; kill -INT "$program" 2>/dev/null || true' INT
trap 'stopped=143; kill -INT "$program" 2>/dev/null || true' TERM
# A wait that a signal cuts short returns at once; the program is waited for until it has ended.
while kill -0 "$program" 2>/dev/null; do
  wait "$program" || true
done
status=0
wait "$program" || status=$?
exit "${stopped:-$status}"
