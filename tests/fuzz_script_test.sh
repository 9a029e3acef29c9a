#!/usr/bin/env bash
# scripts/fuzz.sh makes the fuzz build when it is not there and brings it up to date when it
# is, then runs its fuzzer, whose status is the script's, but for libFuzzer's 77 for a fault
# found, which is 1 (77 is the status of a stage of ./test.sh that is skipped); a build that
# fails stops it with a message. A time that is not a positive whole number of seconds, or longer than a week, is
# refused with the status 2 before anything runs, several jobs get seeds of their own unless a
# seed is given, and the job logs of an earlier run go when a run starts. --help gives the usage.
# SIGTERM or SIGINT to the script alone reaches the fuzzer and its jobs, and the script ends
# after them, with 143 or 130. Run on a copy of the script in a scratch tree, with a cmake that
# records its arguments and builds a fuzzer that records its own and, with -jobs=N, writes the
# logs of N jobs as libFuzzer does (FAKE_FUZZ_RUNS: it starts a job, as libFuzzer's -jobs do, and
# runs until it is interrupted, with the job's and its own process ids in that file).
# Usage: fuzz_script_test.sh FUZZ_SH
# shellcheck source=support/script_test.sh
source "$(dirname "$0")/support/script_test.sh" "$1" || exit 1

mkdir -p "$work/root/scripts" "$work/bin"
cp "$script" "$work/root/scripts/fuzz.sh"
# The stand-in cmake: FAKE_BUILD=fails makes nothing and fails, else the fuzz build's tree and
# a fuzzer that exits with FAKE_FUZZ_STATUS.
cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
echo "$PWD: $*" >>"$FAKE_LOG"
[ "${FAKE_BUILD:-}" = fails ] && exit 1
mkdir -p build/fuzz/fuzz
touch build/fuzz/CMakeCache.txt
cat >build/fuzz/fuzz/yawkeep_fuzz <<'FUZZER'
#!/usr/bin/env bash
echo "$PWD: $*" >>"$FAKE_LOG"
# A scratch directory of its own, left as an interrupted libFuzzer leaves it.
[ -n "${TMPDIR:-}" ] && mkdir "$TMPDIR/yawkeep-fuzz-left" && echo "TMPDIR=$TMPDIR" >>"$FAKE_LOG"
if [ -n "${FAKE_FUZZ_RUNS:-}" ]; then
  # The job, which like one that libFuzzer starts does not ignore SIGINT.
  env --default-signal=INT sleep 300 &
  echo $! >>"$FAKE_FUZZ_RUNS"
  trap 'echo "run interrupted; exiting"; exit 72' INT TERM
  echo $$ >>"$FAKE_FUZZ_RUNS"
  wait
  exit 1
fi
for argument in "$@"; do
  case $argument in
    -jobs=*) for job in $(seq 0 $((${argument#-jobs=} - 1))); do echo "job $job" >"fuzz-$job.log"; done ;;
  esac
done
exit "${FAKE_FUZZ_STATUS:-0}"
FUZZER
chmod +x build/fuzz/fuzz/yawkeep_fuzz
CMAKE
chmod +x "$work/bin/cmake"
root=$work/root
log=$work/log
export FAKE_LOG=$log PATH="$work/bin:$PATH"

# run [ARGUMENTS...]: the script, run from elsewhere, with a fresh log of the calls.
run() {
  : >"$log"
  (cd "$work" && "$root/scripts/fuzz.sh" "$@") >"$work/out" 2>&1
}

run 5
status=$?
[ "$status" -eq 0 ] || fail "without a fuzz build: exited with $status: $(cat "$work/out")"
[ "$(sed -n 1p "$log")" = "$root: --workflow --preset fuzz" ] ||
  fail "without a fuzz build, the first call was not the fuzz workflow: $(cat "$log")"
sed -n 2p "$log" | grep -qF "$root/build/fuzz: -seed=1 -max_total_time=5 " ||
  fail "without a fuzz build, the fuzzer did not run for 5 s: $(cat "$log")"

run 7 -jobs=2
status=$?
[ "$status" -eq 0 ] || fail "with the fuzz build: exited with $status: $(cat "$work/out")"
[ "$(sed -n 1p "$log")" = "$root: --build --preset fuzz" ] ||
  fail "with the fuzz build, it was not brought up to date first: $(cat "$log")"
sed -n 2p "$log" | grep -qE -- "-max_total_time=7 .*-jobs=2 $root/build/fuzz/corpus $root/build/fuzz/fuzz/seeds$" ||
  fail "with the fuzz build, the fuzzer was not given its arguments: $(cat "$log")"
# Every job with the one seed 1 would make the same search.
sed -n 2p "$log" | grep -qE -- "-seed=0 " && ! grep -qF -- "-seed=1" "$log" ||
  fail "-jobs=2 did not give each job a seed of its own: $(cat "$log")"
run 7 -jobs=2 -seed=7
sed -n 2p "$log" | grep -qE -- "-jobs=2 -seed=7 " && [ "$(grep -o -- "-seed=" "$log" | wc -l)" -eq 1 ] ||
  fail "-jobs=2 -seed=7 did not run with the seed given alone: $(cat "$log")"

# The job logs beside the new ones are all of the new run's.
run 5 -jobs=3
run 5 -jobs=2
logs=$(cd "$root/build/fuzz" && echo fuzz-*.log)
[ "$logs" = "fuzz-0.log fuzz-1.log" ] || fail "after three jobs and then two, the job logs are $logs"
run 5
[ -z "$(find "$root/build/fuzz" -name 'fuzz-*.log')" ] ||
  fail "a run without jobs left the job logs of the run before: $(ls "$root/build/fuzz")"

# A week is the longest run.
run 604800
status=$?
[ "$status" -eq 0 ] && sed -n 2p "$log" | grep -qF -- "-max_total_time=604800 " ||
  fail "fuzz.sh 604800 exited with $status: $(cat "$log")"

# No time limit at all, or an endless one, is what libFuzzer makes of these: refused before any
# build or fuzzing, and leaving the job logs of the run before.
run 5 -jobs=1
for case in "abc:a positive whole number of seconds, not 'abc'" \
  "-5:a positive whole number of seconds, not '-5'" "0:a positive whole number of seconds, not '0'" \
  "1.5:a positive whole number of seconds, not '1.5'" ":a positive whole number of seconds, not ''" \
  "10s:a positive whole number of seconds, not '10s'" "604801:at most 604800 seconds (a week), not 604801" \
  "99999999999999999999999:at most 604800 seconds (a week), not 99999999999999999999999" \
  "18446744073709551617:at most 604800 seconds (a week), not 18446744073709551617"; do
  seconds=${case%%:*} message=${case#*:}
  run "$seconds"
  status=$?
  [ "$status" -eq 2 ] || fail "fuzz.sh '$seconds' exited with $status"
  grep -qF "fuzz.sh: the time to fuzz is $message" "$work/out" ||
    fail "fuzz.sh '$seconds': $(cat "$work/out")"
  [ ! -s "$log" ] || fail "fuzz.sh '$seconds' went on: $(cat "$log")"
  [ -e "$root/build/fuzz/fuzz-0.log" ] || fail "fuzz.sh '$seconds' removed the job logs"
done

# libFuzzer's 77 for a fault found is no skip: the script fails with 1, and says where the input
# is; the fuzzer's other statuses are the script's.
FAKE_FUZZ_STATUS=77 run 5
status=$?
[ "$status" -eq 1 ] || fail "a fuzzer that found a fault exited 77, the script $status"
grep -qF "fuzz.sh: the fuzzer found a fault; the input that shows it is in" "$work/out" || fail "a fuzzer that found a fault: $(cat "$work/out")"
FAKE_FUZZ_STATUS=1 run 5
status=$?
[ "$status" -eq 1 ] || fail "a fuzzer that failed with 1, the script $status"

# The fuzzer's scratch directories go into the fuzz build's tree, and the script takes them
# with it, also after a fuzzer that was interrupted (libFuzzer's status 72) and left its own.
FAKE_FUZZ_STATUS=72 run 5
status=$?
[ "$status" -eq 72 ] || fail "an interrupted fuzzer exited 72, the script $status"
grep -qF "TMPDIR=$root/build/fuzz/scratch." "$log" || fail "the fuzzer's TMPDIR: $(cat "$log")"
[ -z "$(find "$root/build/fuzz" -maxdepth 1 -name 'scratch.*')" ] ||
  fail "the interrupted fuzzer's scratch directory was left: $(ls "$root/build/fuzz")"

# Interrupted while the fuzzer runs, by a signal to the script alone: the fuzzer and its job end,
# the script after the fuzzer, with the signal's status, and its scratch folder goes.
# What a case left running goes with the test.
trap 'cat "$work"/runs.* 2>/dev/null | xargs -r kill -KILL 2>/dev/null; rm -rf "$work"' EXIT
for case in TERM:143 INT:130; do
  signal=${case%%:*} expected=${case#*:}
  runs=$work/runs.$signal
  : >"$runs"
  # Job control, so that the script does not ignore SIGINT as a background job would.
  set -m
  (cd "$work" && FAKE_FUZZ_RUNS=$runs exec "$root/scripts/fuzz.sh" 5 -jobs=1) >"$work/out" 2>&1 &
  fuzzing=$!
  set +m
  for _ in $(seq 1200); do
    [ "$(wc -l <"$runs")" -eq 2 ] && break
    kill -0 "$fuzzing" 2>/dev/null || break
    sleep 0.1
  done
  if [ "$(wc -l <"$runs")" -ne 2 ]; then
    fail "SIG$signal: the fuzzer did not start: $(cat "$work/out")"
    continue
  fi
  kill -"$signal" "$fuzzing"
  {
    timeout 60 tail --pid="$fuzzing" -s 0.1 -f /dev/null || kill -KILL "$fuzzing"
    wait "$fuzzing"
    status=$?
  } 2>/dev/null
  [ "$status" -eq "$expected" ] || fail "SIG$signal to the script: exited with $status: $(cat "$work/out")"
  job=$(sed -n 1p "$runs") fuzzer=$(sed -n 2p "$runs")
  ! kill -0 "$fuzzer" 2>/dev/null || fail "SIG$signal to the script: its fuzzer was left running"
  timeout 60 tail --pid="$job" -s 0.1 -f /dev/null || fail "SIG$signal to the script: the fuzzer's job was left running"
  [ -z "$(find "$root/build/fuzz" -maxdepth 1 -name 'scratch.*')" ] ||
    fail "SIG$signal to the script: its scratch directory was left: $(ls "$root/build/fuzz")"
done

run --help
status=$?
[ "$status" -eq 0 ] && grep -q "^usage: fuzz.sh \[SECONDS" "$work/out" && [ ! -s "$log" ] ||
  fail "--help: exited with $status: $(cat "$work/out") $(cat "$log")"
# A full device of its own (root alone can make one) as standard output: the failed write is an
# error.
if [ "$(id -u)" -eq 0 ] && mknod "$work/full" c 1 7 2>/dev/null; then
  (cd "$work" && "$root/scripts/fuzz.sh" --help) >"$work/full" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] && grep -qF "fuzz.sh: cannot write to standard output" "$work/err" ||
    fail "--help to a full device: exited with $status: $(cat "$work/err")"
fi

rm -rf "$root/build"
FAKE_BUILD=fails run 5
status=$?
[ "$status" -ne 0 ] && [ "$status" -ne 127 ] || fail "a failed fuzz build: exited with $status"
grep -qF "fuzz.sh: the fuzz build failed" "$work/out" || fail "a failed fuzz build: $(cat "$work/out")"
[ "$(wc -l <"$log")" -eq 1 ] || fail "a failed fuzz build went on: $(cat "$log")"

finish
