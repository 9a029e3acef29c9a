#!/usr/bin/env bash
# The replay tool's and the seed writer's command lines: --help is answered, an option, an input
# or a directory that cannot be read, an input longer than the fuzzer's and arguments that name
# no input are refused with 2 and named, the closing counts that cannot be
# written fail the replay with 1, and a seed whose name is a FIFO or a device is written in
# place, a failed write there failing the writer with 1.
#   command_line_test.sh REPLAY SEED_WRITER SCENARIO_FILE
set -uo pipefail
replay=$1 seeds=$2 scenario=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# run CMD...: its status in $status, its standard output in out, its standard error in err.
run() { status=0; "$@" >out 2>err || status=$?; }

run "$replay" --help
[ "$status" -eq 0 ] && grep -q "^usage: yawkeep_replay INPUT_OR_DIRECTORY" out ||
  fail "--help gave status $status: $(cat out err)"
run "$replay" --bogus
[ "$status" -eq 2 ] && grep -q "unknown option --bogus" err && grep -q "^usage:" err ||
  fail "--bogus gave status $status: $(cat err)"

# Opened at once, read failing: the file is named, and no exception ends the program.
run "$replay" /proc/self/mem
[ "$status" -eq 2 ] && grep -q "^/proc/self/mem: cannot be read: Input/output error" err ||
  fail "/proc/self/mem gave status $status: $(cat err)"
mkdir -p inputs/folder
printf 'x' >inputs/one
run "$replay" inputs
[ "$status" -eq 2 ] && grep -q "^inputs/folder: cannot be read: Is a directory" err ||
  fail "a folder among the inputs gave status $status: $(cat err)"
rmdir inputs/folder

# Arguments that name no input at all: the reason, then the usage.
mkdir empty other-empty
run "$replay" empty
[ "$status" -eq 2 ] && grep -q "^yawkeep_replay: nothing to play: empty holds no input$" err &&
  grep -q "^usage:" err || fail "an empty directory gave status $status: $(cat err)"
run "$replay" empty other-empty
[ "$status" -eq 2 ] && grep -q "nothing to play: empty and other-empty hold no input$" err ||
  fail "two empty directories gave status $status: $(cat err)"
rmdir empty other-empty

# A directory that cannot be read is refused, never skipped. Root reads any, so the replay runs
# as nobody then.
mkdir locked
printf 'x' >locked/one
chmod 000 locked
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null && as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chmod 755 .
fi
if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
  run "${as_user[@]}" "$replay" inputs locked
  [ "$status" -eq 2 ] && grep -q "^locked: cannot be read: Permission denied" err ||
    fail "a directory that cannot be read gave status $status: $(cat out err)"
fi
chmod 700 locked .
rm -rf locked

# The fuzzer's inputs are 4096 bytes at most: a longer one is refused, and no more of it is
# read than shows that, here from a FIFO whose writer holds it open after 8192 bytes.
head -c 4096 /dev/zero >inputs/longest
run "$replay" inputs/longest
[ "$status" -eq 0 ] && grep -q "^1 passed, 0 failed$" out || fail "4096 bytes: $status: $(cat out err)"
head -c 4097 /dev/zero >too-long
run "$replay" too-long
[ "$status" -eq 2 ] &&
  grep -q "^too-long: longer than 4096 bytes, the fuzzer's longest input$" err ||
  fail "4097 bytes gave status $status: $(cat out err)"
mkfifo endless.fifo
{ head -c 8192 /dev/zero && exec sleep 600; } >endless.fifo &
writer=$!
run timeout 60 "$replay" endless.fifo
[ "$status" -eq 2 ] && grep -q "^endless.fifo: longer than 4096 bytes" err ||
  fail "an input that does not end gave status $status: $(cat out err)"
kill "$writer" 2>/dev/null
wait "$writer" 2>/dev/null
rm -f too-long endless.fifo inputs/longest

# The counts are the replay's only result.
run "$replay" inputs
[ "$status" -eq 0 ] && grep -q "^1 passed, 0 failed$" out || fail "one input: $status: $(cat out err)"
status=0; "$replay" inputs >/dev/full 2>err || status=$?
[ "$status" -eq 1 ] && grep -q "cannot write standard output: No space left on device" err ||
  fail "a full standard output gave status $status: $(cat err)"

# The seed writer: a seed's name taken by a FIFO, with a reader on the other end, is written
# into it and stays a FIFO.
mkdir written
mkfifo written/past-the-cap
timeout 60 cat written/past-the-cap >past-the-cap.read &
reader=$!
run timeout 60 "$seeds" written "$scenario"
[ "$status" -eq 0 ] || fail "the seed writer with a FIFO gave status $status: $(cat err)"
if [ -p written/past-the-cap ]; then
  wait "$reader" || fail "the reader of the FIFO got no end of file"
  [ -s past-the-cap.read ] || fail "the FIFO was given no seed"
else
  fail "the FIFO was replaced"
  kill "$reader" 2>/dev/null
  wait "$reader"
fi
rm -rf written

# A full device of its own (root alone can make one): the failed write is an error, and the
# node stays a character device.
mkdir written
if [ "$(id -u)" -eq 0 ] && mknod written/hostile-directory c 1 7 2>/dev/null; then
  run "$seeds" written "$scenario"
  [ "$status" -eq 1 ] &&
    grep -q "cannot write written/hostile-directory: No space left on device" err ||
    fail "the seed writer with a full device gave status $status: $(cat err)"
  [ -c written/hostile-directory ] || fail "the full device was replaced"
fi

[ "$failures" -eq 0 ] && echo "the replay's and the seed writer's command lines: all checks passed"
exit $((failures > 0))
