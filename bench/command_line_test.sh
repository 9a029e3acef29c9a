#!/usr/bin/env bash
# yawkeep-bench's command line: an unknown argument, an option given twice, a filter that
# matches no benchmark, an unknown format, with a --benchmark_out= file or without, or a
# --benchmark_out= path that cannot be opened is refused with 2 before anything runs and leaves
# the file as it was; a failed write, to standard output or to the file, fails the run with 1;
# the file is replaced whole where it is a regular file, and a FIFO or a device is written in
# place, never replaced; "-" is a file of that name, never the standard output of the tables;
# an interrupt takes away the file it made and the run's scratch folder.
#   command_line_test.sh BENCH
set -uo pipefail
bench=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The benchmark's scratch folders go here, where the test sees what each run leaves.
export TMPDIR=$scratch/tmp
mkdir "$TMPDIR"
no_scratch_left() {
  [ -z "$(ls -A "$TMPDIR")" ] || fail "$1 left in TMPDIR: $(ls -A "$TMPDIR")"
  rm -rf "${TMPDIR:?}"/*
}
# The shortest run there is: one step row, timed for next to nothing.
quick=(--benchmark_min_time=0.001 '--benchmark_filter=^step/Unset/')
# run ARGUMENT...: the benchmark's status in $status, its standard output in out, its error in err.
run() { status=0; "$bench" "$@" >out 2>err || status=$?; }

echo precious >kept.json
for case in "--bogus|unrecognized command-line flag: --bogus" \
  "--benchmark_filter=^nothing$|no benchmark matches --benchmark_filter=^nothing\\$" \
  "--benchmark_out_format=xml|--benchmark_out_format=xml: not json, console or csv"; do
  argument=${case%%|*} message=${case#*|}
  run --benchmark_out=kept.json "$argument"
  [ "$status" -eq 2 ] && grep -q -- "$message" err || fail "$argument gave status $status: $(cat err)"
  [ ! -s out ] || fail "$argument wrote to standard output: $(cat out)"
done
[ "$(cat kept.json)" = precious ] || fail "a refused run changed the --benchmark_out= file"
# Refused before anything runs, with or without a file.
for case in "--benchmark_out_format=xml|--benchmark_out_format=xml: not json, console or csv" \
  "--benchmark_filter=^step/ --benchmark_filter=^flight/|--benchmark_filter given twice" \
  "--benchmark_out=kept.json --benchmark_out=other.json|--benchmark_out given twice" \
  "--benchmark_counters_tabular --benchmark_counters_tabular|--benchmark_counters_tabular given twice"; do
  arguments=${case%%|*} message=${case#*|}
  # shellcheck disable=SC2086
  run "${quick[@]}" $arguments
  [ "$status" -eq 2 ] && grep -q -- "^yawkeep-bench: $message" err ||
    fail "$arguments gave status $status: $(cat err)"
  [ ! -s out ] || fail "$arguments ran: $(cat out)"
done
[ "$(cat kept.json)" = precious ] && [ ! -e other.json ] ||
  fail "a refused run wrote a --benchmark_out= file"
no_scratch_left "the refused runs"
mkdir folder.json
for path in missing-folder/out.json folder.json; do
  run --benchmark_out="$path" "${quick[@]}"
  [ "$status" -eq 2 ] && grep -q "^yawkeep-bench: cannot write $path: " err ||
    fail "--benchmark_out=$path gave status $status: $(cat err)"
done
rmdir folder.json

run "${quick[@]}" --benchmark_out=kept.json
[ "$status" -eq 0 ] && grep -q "^| Unset |" out || fail "a good run gave status $status: $(cat err)"
grep -q '"name": "step/Unset/manual_time"' kept.json || fail "the file holds no result"
no_scratch_left "a good run"

# "-" names a file in the working directory: the tables alone go to standard output.
run "${quick[@]}" --benchmark_out=-
[ "$status" -eq 0 ] && grep -q "^| Unset |" out || fail "--benchmark_out=- gave status $status: $(cat err)"
grep -q '"name": "step/Unset/manual_time"' ./- || fail "--benchmark_out=- wrote no file named -"
! grep -q '"name"' out || fail "--benchmark_out=- sent the file to standard output: $(cat out)"
rm -f ./-

# Standard output is the run's only result without a file.
status=0; "$bench" "${quick[@]}" >/dev/full 2>err || status=$?
[ "$status" -eq 1 ] && grep -q "cannot write standard output: No space left on device" err ||
  fail "a full standard output gave status $status: $(cat err)"

# A FIFO, with a reader on the other end, is written into and stays a FIFO.
mkfifo results.fifo
timeout 120 cat results.fifo >read.json &
reader=$!
run "${quick[@]}" --benchmark_out=results.fifo
[ "$status" -eq 0 ] || fail "the FIFO gave status $status: $(cat err)"
if [ -p results.fifo ]; then
  wait "$reader" || fail "the reader of the FIFO got no end of file"
  grep -q '"name": "step/Unset/manual_time"' read.json || fail "the FIFO was given no result"
else
  fail "the FIFO was replaced"
  kill "$reader" 2>/dev/null
  wait "$reader"
fi

# A full device of its own (root alone can make one): the failed write is an error, and the
# node stays a character device.
if [ "$(id -u)" -eq 0 ] && mknod full-device c 1 7 2>/dev/null; then
  run "${quick[@]}" --benchmark_out=full-device
  [ "$status" -eq 1 ] && grep -q "^yawkeep-bench: cannot write full-device: No space left" err ||
    fail "the full device gave status $status: $(cat err)"
  [ -c full-device ] || fail "the full device was replaced"
fi

# An interrupted run leaves no file that it made and no scratch folder: the longest flights run
# for seconds, interrupted once the run's scratch folder is there. Started under job control, so
# that the run does not ignore SIGINT as the shell's background commands otherwise do.
no_scratch_left "the runs before"
for signal in INT TERM; do
  set -m
  "$bench" --benchmark_filter='^flight/3600$' --benchmark_out=interrupted.json >/dev/null 2>&1 &
  running=$!
  set +m
  for _ in $(seq 600); do
    [ -z "$(ls -A "$TMPDIR")" ] && kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$(ls -A "$TMPDIR")" ] || fail "the run to be interrupted made no scratch folder"
  kill -"$signal" "$running"
  status=0; wait "$running" || status=$?
  [ "$status" -eq $((128 + $(kill -l "$signal"))) ] ||
    fail "the run interrupted by SIG$signal gave status $status"
  [ ! -e interrupted.json ] || fail "the run interrupted by SIG$signal left its file"
  no_scratch_left "the run interrupted by SIG$signal"
done

[ "$failures" -eq 0 ] && echo "yawkeep-bench's command line: all checks passed"
exit $((failures > 0))
