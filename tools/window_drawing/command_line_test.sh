#!/usr/bin/env bash
# yawkeep-window's command line: bad arguments and a path that cannot be opened get status 2
# and leave the files alone, a failed write gets 1 without leaving anything behind, a good run
# replaces a regular file whole, a FIFO or a device is written in place, never replaced, and an
# interrupted run leaves the file as it was and nothing of its own.
#   command_line_test.sh TOOL SCRATCH_DIR STOP_AT_RENAME
# STOP_AT_RENAME is the library that, preloaded, stops the tool by a signal as it renames a file.
set -euo pipefail
tool=$1 scratch=$2 stopper=$3
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "precious" >kept.svg
for arguments in "" "kept.svg extra.svg" "--output kept.svg" "-x"; do
  # shellcheck disable=SC2086
  status=0; "$tool" $arguments >/dev/null 2>err.txt || status=$?
  [ "$status" -eq 2 ] || fail "'$arguments' gave status $status, not 2"
  grep -q "^usage: yawkeep-window" err.txt || fail "'$arguments' printed no usage"
done
[ "$(cat kept.svg)" = "precious" ] || fail "a refused run changed kept.svg"

# A path that cannot be opened is refused before anything is drawn.
mkdir folder.svg
for path in missing-folder/out.svg folder.svg; do
  status=0; "$tool" "$path" 2>err.txt || status=$?
  [ "$status" -eq 2 ] || fail "$path gave status $status, not 2"
  grep -q "^yawkeep-window: cannot write $path: " err.txt || fail "$path: no reason: $(cat err.txt)"
done
[ -z "$(ls -A folder.svg)" ] || fail "the refused run wrote into folder.svg"
rmdir folder.svg
if [ -w /dev/full ]; then
  status=0; "$tool" - >/dev/full 2>err.txt || status=$?
  [ "$status" -eq 1 ] || fail "a full standard output gave status $status, not 1"
  grep -q "cannot write standard output: No space left on device" err.txt ||
    fail "a full standard output: no reason: $(cat err.txt)"
fi

# A FIFO is written into, with a reader on the other end, and stays a FIFO.
mkfifo drawing.fifo
timeout 60 cat drawing.fifo >read.svg &
reader=$!
status=0; timeout 60 "$tool" drawing.fifo 2>err.txt || status=$?
[ "$status" -eq 0 ] || fail "the FIFO gave status $status: $(cat err.txt)"
if [ -p drawing.fifo ]; then
  wait "$reader" || fail "the reader of the FIFO got no end of file"
else
  fail "the FIFO was replaced"
  kill "$reader" 2>/dev/null || true
  wait "$reader" || true
fi
"$tool" - | cmp -s - read.svg || fail "the reader of the FIFO did not get the drawing"
rm -f drawing.fifo read.svg

# A full device of its own (root alone can make one): the failed write is an error, and the
# node stays a character device.
if [ "$(id -u)" -eq 0 ] && mknod full-device c 1 7 2>/dev/null; then
  status=0; "$tool" full-device 2>err.txt || status=$?
  [ "$status" -eq 1 ] || fail "the full device gave status $status, not 1"
  grep -q "cannot write full-device: No space left on device" err.txt ||
    fail "the full device: no reason: $(cat err.txt)"
  [ -c full-device ] || fail "the full device was replaced"
  rm -f full-device
fi

# Interrupted as the whole drawing is about to take its place: the file that opening made, and
# the one beside it, are taken away, and a file that was there is left as it was.
for signal in INT TERM HUP; do
  for path in kept.svg new.svg; do
    status=0
    YAWKEEP_STOP_AT_RENAME=$(kill -l "$signal") LD_PRELOAD=$stopper \
      ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
      "$tool" "$path" 2>err.txt || status=$?
    [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
      fail "SIG$signal writing $path gave status $status: $(cat err.txt)"
    leftovers=$(ls -A | grep -v -e '^kept\.svg$' -e '^err\.txt$' || true)
    [ -z "$leftovers" ] || fail "SIG$signal writing $path left behind: $leftovers"
    rm -f -- $leftovers
  done
done
[ "$(cat kept.svg)" = "precious" ] || fail "an interrupted run changed kept.svg"

"$tool" kept.svg || fail "a good run failed"
grep -q "</svg>" kept.svg || fail "the drawing is not whole"
"$tool" - | cmp -s - kept.svg || fail "the standard output differs from the file"

leftovers=$(ls -A | grep -v -e '^kept\.svg$' -e '^err\.txt$' || true)
[ -z "$leftovers" ] || fail "the runs left behind: $leftovers"

[ "$failures" -eq 0 ] && echo "yawkeep-window's command line: all checks passed"
exit "$failures"
