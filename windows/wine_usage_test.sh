#!/usr/bin/env bash
# wine.sh answers a wrong call with its usage and the status 2, and a TMPDIR where Wine's server
# cannot make its folder with a message of its own and 2, clears no folder it did not make, takes
# a relative prefix from the working directory, and hints at a command that the shell reads as it
# is printed, a prefix with spaces in its name as one word.
#   wine_usage_test.sh WINE_SH PREFIX ARCH PROGRAM SCRATCH
# PREFIX is a prefix made by wine.sh for ARCH, PROGRAM the stand-in Orbiter.exe, SCRATCH a
# folder for the test's own files.
set -uo pipefail
wine_sh=$1 prefix=$2 arch=$3 program=$4 scratch=$5
failures=0

# expect WHAT STATUS TEXT ARG...: wine.sh with the arguments exits with STATUS and prints TEXT.
expect() {
  local what=$1 status=$2 text=$3
  shift 3
  # Into a file, not a pipe: Wine's background processes hold on to a pipe for seconds after the
  # program has exited.
  "$wine_sh" "$@" >"$scratch/output" 2>&1
  local actual=$?
  local output
  output=$(cat "$scratch/output")
  if [ "$actual" -ne "$status" ] || [[ $output != *"$text"* ]]; then
    echo "FAILED: $what: exited with $actual, expected $status and \"$text\"; printed:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

rm -rf "$scratch"
mkdir -p "$scratch/folder"
echo kept >"$scratch/folder/kept"

expect "no arguments" 2 "usage: wine.sh"
expect "a prefix alone" 2 "usage: wine.sh" "$prefix"
expect "a prefix and its architecture alone" 2 "usage: wine.sh" "$prefix" "$arch"
expect "no architecture" 2 "architecture is win32 or win64, not $program" "$prefix" "$program" \
  --print-calls
expect "a program that does not exist" 2 "$scratch/Orbiter.exe: no such program" \
  "$prefix" "$arch" "$scratch/Orbiter.exe"
expect "a prefix not made" 2 "make it with wine.sh $scratch/none $arch --create" \
  "$scratch/none" "$arch" "$program"
# The hint, read as the shell reads it, names the prefix as one word.
"$wine_sh" "$scratch/no prefix" "$arch" "$program" >"$scratch/output" 2>&1
hint=$(sed -n 's/.*: make it with //p' "$scratch/output")
eval "set -- $hint"
if [ "$#" -ne 4 ] || [ "$1" != wine.sh ] || [ "$2" != "$scratch/no prefix" ] || [ "$4" != --create ]; then
  echo "FAILED: the hint for a prefix with a space in its name is no command as printed: $hint"
  failures=$((failures + 1))
fi
expect "--create in a folder of someone else's" 2 "wine.sh did not make" \
  "$scratch/folder" "$arch" --create
[ "$(cat "$scratch/folder/kept")" = kept ] || {
  echo "FAILED: --create touched a folder of someone else's"
  failures=$((failures + 1))
}
# A TMPDIR where Wine's server cannot make its folder is refused by wine.sh itself; an empty one
# counts as unset, and the program answers.
for kind in "missing:$scratch/no-tmp:there is no such folder" \
  "a plain file:$scratch/folder/kept:it is not a folder"; do
  IFS=: read -r what tmpdir why <<<"$kind"
  TMPDIR=$tmpdir expect "TMPDIR $what" 2 "wine.sh: TMPDIR is $tmpdir, where Wine's server makes \
its folder, but $why" "$prefix" "$arch" "$program"
  TMPDIR=$tmpdir expect "TMPDIR $what, with --create" 2 "wine.sh: TMPDIR is $tmpdir" \
    "$scratch/new-prefix" "$arch" --create
done
[ ! -e "$scratch/new-prefix" ] || {
  echo "FAILED: --create made a prefix with a TMPDIR that it refused"
  failures=$((failures + 1))
}
if [ "$(id -u)" -ne 0 ]; then
  mkdir "$scratch/read-only-tmp"
  chmod 555 "$scratch/read-only-tmp"
  TMPDIR=$scratch/read-only-tmp expect "TMPDIR read-only" 2 "a folder that cannot be written" \
    "$prefix" "$arch" "$program"
fi
TMPDIR='' expect "an empty TMPDIR" 2 "usage: Orbiter.exe" "$prefix" "$arch" "$program"

# Run from the prefix's parent with the prefix's name alone: the program answers, not wine.sh.
if cd "$(dirname "$prefix")"; then
  expect "a relative prefix" 2 "usage: Orbiter.exe" "$(basename "$prefix")" "$arch" "$program"
else
  echo "FAILED: cannot go to the prefix's parent folder"
  failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "wine.sh: every wrong call answered with its usage"
exit $((failures > 0))
