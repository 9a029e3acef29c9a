#!/usr/bin/env bash
# ./test.sh runs its stages side by side, each once what it needs has ended, and prints the
# summary in the stages' order, whatever order they end in: a stage that exits with 77 is
# skipped, one that exits with 1 (or any other status) failed, and the script fails when any
# stage failed. It stops at once when it is interrupted, by Ctrl+C (SIGINT to its process group)
# or by SIGTERM to the script alone: every stage that runs is handed the interrupt in its whole
# process group, so that the programs it runs tidy up, no stage starts after it, the summary
# names the running stages as interrupted, not as failed, and those that had not started, and
# the script exits with 130 or 143. While it runs, a second ./test.sh in the checkout is refused
# with the status 2; a program that a stage leaves running does not keep the checkout locked. It
# prints its usage with --help and refuses any other argument with the status 2, before any
# stage runs; the stages share the processors, or as many tests at once as CTEST_PARALLEL_LEVEL
# says. A stage whose tests fail shows the output of the failed ones, and no passed one.
# Run on a copy of the script in a scratch tree, with one stand-in for every stage (the cmake
# of each preset and each script) that records its arguments and how many tests it would run at
# once, and passes, or:
#   FAKE_STATUS_STAGE=N  exits with N (STAGE with "_" for "-");
#   FAKE_HOLD="STAGE..." runs, for those stages, a program that makes a scratch folder and runs
#                        until an interrupt reaches it, then removes the folder and exits with
#                        72, as libFuzzer does; the stage itself does not catch the interrupt;
#   FAKE_HOLD_DIES="STAGE..." runs until an interrupt ends it, as SIGINT ends a program that
#                        does not catch it;
#   FAKE_DAEMON=STAGE    leaves a program running, as a stage may leave a Wine server;
#   FAKE_TESTS_FAIL      fails the linux stage's tests as ctest reports them.
# Usage: test_script_test.sh TEST_SH CHECKOUT_LOCK_SH
# shellcheck source=support/script_test.sh
source "$(dirname "$0")/support/script_test.sh" "$1" || exit 1

root=$work/root
mkdir -p "$root/scripts" "$work/bin"
cp "$script" "$root/test.sh"
cp "$2" "$root/scripts/checkout_lock.sh"
cat >"$work/stage" <<'STAGE'
#!/usr/bin/env bash
name=$1
shift
echo "$name: $* (CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL-}" \
  "CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL-})" >>"$FAKE_LOG"
case " ${FAKE_HOLD-} " in
  *" $name "*)
    bash -c 'echo $$ >>"$FAKE_DAEMONS"
      mkdir -p "$1"
      trap "rm -rf \"$1\"; echo \"run interrupted; exiting\"; exit 72" INT
      touch "$1/started"
      while :; do sleep 0.1; done' - "$FAKE_SCRATCH/$name"
    exit
    ;;
esac
case " ${FAKE_HOLD_DIES-} " in
  *" $name "*)
    echo $$ >>"$FAKE_DAEMONS"
    exec sleep 300
    ;;
esac
if [ "$name" = "${FAKE_DAEMON-}" ]; then
  sleep 60 </dev/null >/dev/null 2>&1 &
  echo $! >>"$FAKE_DAEMONS"
fi
# With FAKE_TESTS_FAIL, the linux stage's tests fail as ctest reports it: one passed test whose
# name has "Failed" in it, one failed test with its output.
if [ -n "${FAKE_TESTS_FAIL-}" ] && [ "$name" = linux ]; then
  cat <<'CTEST'
    Start 1: SoundClientTest.AFailedConnectionLogsOnce
1/2 Test #1: SoundClientTest.AFailedConnectionLogsOnce ...   Passed    0.01 sec
    Start 2: ScenarioTest.Broken
2/2 Test #2: ScenarioTest.Broken .........................***Failed    0.01 sec
what the broken test printed

50% tests passed, 1 tests failed out of 2

The following tests FAILED:
	  2 - ScenarioTest.Broken (Failed)
CTEST
  exit 8
fi
status=FAKE_STATUS_${name//-/_}
echo "the last line of $name"
exit "${!status:-0}"
STAGE
# shellcheck disable=SC2016
stand_in='#!/usr/bin/env bash\nexec bash "$FAKE_STAGE" %s "$@"\n'
# shellcheck disable=SC2059
printf "$stand_in" '"$(case "$3" in fuzz) echo fuzz-build ;; *) echo "$3" ;; esac)"' >"$work/bin/cmake"
for stand_in_stage in install-deps:install-deps compare-recordings:recordings fuzz:fuzz \
  check-reproducible:'"$(case "$1" in windows) echo reproducible ;; *) echo reproducible-x64 ;; esac)"'; do
  # shellcheck disable=SC2059
  printf "$stand_in" "${stand_in_stage#*:}" >"$root/scripts/${stand_in_stage%%:*}.sh"
done
chmod +x "$work/bin/cmake" "$root/scripts/"*.sh
log=$work/log
daemons=$work/daemons
export FAKE_LOG=$log FAKE_STAGE=$work/stage FAKE_SCRATCH=$root/build/scratch FAKE_DAEMONS=$daemons
export PATH="$work/bin:$PATH"
# The programs that a stand-in stage left running go with the test, the held ones too that an
# interrupt did not reach.
trap '[ -s "$daemons" ] && xargs kill 2>/dev/null <"$daemons"; rm -rf "$work"' EXIT
# The counts of tests and build jobs at once that the test itself may have been given (by
# ./test.sh, say).
unset CTEST_PARALLEL_LEVEL CMAKE_BUILD_PARALLEL_LEVEL
readonly stages="install-deps linux recordings linux-sanitize fuzz-build fuzz windows reproducible
windows-x64 reproducible-x64"

# run: the script, which the timeout ends when it does not, with a fresh log of the calls.
run() {
  : >"$log"
  timeout -s INT 60 "$root/test.sh" "$@" >"$work/out" 2>&1
}

# summarized: the stages that the summary names, in its order.
summarized() {
  sed -n '/^Summary:$/,$p' "$work/out" | sed -nE 's/^  ([a-z0-9-]+) .*/\1/p' | xargs
}

# The usage on standard output, and refusals before any stage runs.
run --help
status=$?
[ "$status" -eq 0 ] && grep -q "^usage: ./test.sh" "$work/out" || fail "--help: exited with $status: $(cat "$work/out")"
[ ! -s "$log" ] && [ ! -e "$root/build" ] || fail "--help went on: $(cat "$log")"
for arguments in "-j4" "--help --help" "linux" "--"; do
  # shellcheck disable=SC2086
  run $arguments
  status=$?
  [ "$status" -eq 2 ] && grep -qF "test.sh: it takes no arguments, not '$arguments'" "$work/out" ||
    fail "'$arguments': exited with $status: $(cat "$work/out")"
  [ ! -s "$log" ] && [ ! -e "$root/build" ] || fail "'$arguments' went on: $(cat "$log")"
done
for level in 0 -2 four 1.5 99999999999999999999 ""; do
  CTEST_PARALLEL_LEVEL=$level run
  status=$?
  if [ -z "$level" ]; then
    # Empty, it counts as unset.
    [ "$status" -eq 0 ] || fail "an empty CTEST_PARALLEL_LEVEL: exited with $status: $(cat "$work/out")"
    continue
  fi
  [ "$status" -eq 2 ] && grep -qF "test.sh: CTEST_PARALLEL_LEVEL is how many tests run at once, a positive whole number, not '$level'" "$work/out" ||
    fail "CTEST_PARALLEL_LEVEL=$level: exited with $status: $(cat "$work/out")"
  [ ! -s "$log" ] && [ ! -e "$root/build" ] || fail "CTEST_PARALLEL_LEVEL=$level went on: $(cat "$log")"
done

# What the stages' statuses make of the summary and of the script's status: a stage that had
# nothing to run on (77) is skipped, one that exits with 1 failed, as does one with 3.
for case in "::passed:10 passed, 0 failed, 0 skipped:0" \
  "recordings:1:FAILED (exit status 1):9 passed, 1 failed, 0 skipped:1" \
  "recordings:77:skipped (the last line of recordings):9 passed, 0 failed, 1 skipped:0" \
  "fuzz-build:1:FAILED (exit status 1):9 passed, 1 failed, 0 skipped:1" \
  "reproducible-x64:77:skipped (the last line of reproducible-x64):9 passed, 0 failed, 1 skipped:0" \
  "windows:3:FAILED (exit status 3):9 passed, 1 failed, 0 skipped:1"; do
  IFS=: read -r stage stage_status result counts expected <<<"$case"
  variable=FAKE_STATUS_${stage//-/_}
  if [ -n "$stage" ]; then
    env "$variable=$stage_status" timeout -s INT 60 "$root/test.sh" >"$work/out" 2>&1
  else
    run
  fi
  status=$?
  [ "$status" -eq "$expected" ] || fail "${stage:-all passing}: exited with $status: $(cat "$work/out")"
  [ -z "$stage" ] || grep -qE "^  $stage +$(sed 's/[()]/\\&/g' <<<"$result"), [0-9]+ s, log build/logs/$stage.log$" "$work/out" ||
    fail "$stage exits with $stage_status: not '$result' in the summary: $(cat "$work/out")"
  [ "$(tail -n 1 "$work/out")" = "$counts" ] || fail "${stage:-all passing}: the count is not '$counts': $(cat "$work/out")"
  [ "$(summarized)" = "$(xargs <<<"$stages")" ] ||
    fail "${stage:-all passing}: the summary is not in the stages' order: $(summarized)"
done
# Each stage's whole output in its log.
for stage in $stages; do
  grep -qxF "the last line of $stage" "$root/build/logs/$stage.log" || fail "the log of $stage: $(cat "$root/build/logs/$stage.log")"
done

# The stages start once what they need has ended: everything once install-deps has, recordings
# once linux has (its flight rig), fuzz once fuzz-build has; the others side by side.
: >"$log"
# Job control, so that the stages do not ignore SIGINT as the programs of a background job would.
set -m
FAKE_HOLD="linux fuzz-build" "$root/test.sh" >"$work/out" 2>&1 &
held=$!
set +m
for _ in $(seq 600); do
  [ "$(grep -c "^    .* passed" "$work/out")" -eq 6 ] && [ -e "$FAKE_SCRATCH/linux/started" ] &&
    [ -e "$FAKE_SCRATCH/fuzz-build/started" ] && break
  kill -0 "$held" 2>/dev/null || break
  sleep 0.1
done
for stage in install-deps linux-sanitize windows reproducible windows-x64 reproducible-x64; do
  grep -qE "^    $stage +passed" "$work/out" || fail "$stage did not run beside the held stages: $(cat "$work/out")"
done
! grep -qE "^(recordings|fuzz):" "$log" || fail "a stage ran before what it needs had ended: $(cat "$log")"
kill -TERM "$held"
{
  timeout 60 tail --pid="$held" -s 0.1 -f /dev/null || kill -KILL -- -"$held"
  wait "$held"
} 2>/dev/null
grep -qF "interrupted: the stages that had not started did not run: recordings fuzz" "$work/out" ||
  fail "the stages that had not started are not named: $(cat "$work/out")"

# interrupted HOW STATUS: the script, stopped while its stages fuzz and windows-x64 run, which
# tidy up, and four others, which the interrupt ends outright, some while the script sums up
# another (their output's end shows a script that went on without end).
interrupted() {
  local how=$1 expected=$2
  : >"$log"
  set -m
  FAKE_HOLD="fuzz windows-x64" FAKE_HOLD_DIES="linux-sanitize windows reproducible reproducible-x64" \
    "$root/test.sh" >"$work/out" 2>&1 &
  local job=$!
  for _ in $(seq 600); do
    [ -e "$FAKE_SCRATCH/fuzz/started" ] && [ -e "$FAKE_SCRATCH/windows-x64/started" ] &&
      [ "$(grep -cE "^(linux-sanitize|windows|reproducible|reproducible-x64): " "$log")" -eq 4 ] && break
    sleep 0.1
  done
  [ -e "$FAKE_SCRATCH/fuzz/started" ] && [ -e "$FAKE_SCRATCH/windows-x64/started" ] &&
    [ "$(grep -cE "^(linux-sanitize|windows|reproducible|reproducible-x64): " "$log")" -eq 4 ] ||
    fail "$how: the held stages did not start: $(tail -n 40 "$work/out")"
  # Refused at once; one that went on would hold its stages, which the timeout ends.
  timeout -s INT 10 "$root/test.sh" >"$work/second.out" 2>&1
  local second=$?
  [ "$second" -eq 2 ] && grep -qF "test.sh: another ./build.sh or ./test.sh is running in this checkout" "$work/second.out" ||
    fail "$how: a second run while the first ran exited with $second: $(cat "$work/second.out")"
  [ "$(grep -c "^linux: " "$log")" -eq 1 ] || fail "$how: the second run went on: $(cat "$log")"
  if [ "$how" = Ctrl+C ]; then
    kill -INT -- -"$job"
  else
    kill -TERM "$job"
  fi
  # A stage whose programs the interrupt did not reach would run until the timeout, a minute.
  {
    timeout 60 tail --pid="$job" -s 0.1 -f /dev/null || kill -KILL -- -"$job"
    wait "$job"
    local status=$?
    set +m
  } 2>/dev/null
  [ "$status" -eq "$expected" ] || fail "$how: exited with $status: $(tail -n 40 "$work/out")"
  local stage
  for stage in fuzz windows-x64; do
    grep -qE "^  $stage +INTERRUPTED \(exit status 72\)" "$work/out" ||
      fail "$how: the $stage stage is not named interrupted: $(tail -n 40 "$work/out")"
    [ ! -e "$FAKE_SCRATCH/$stage" ] || fail "$how: the $stage stage's scratch folder was left"
  done
  for stage in linux-sanitize windows reproducible reproducible-x64; do
    grep -qE "^  $stage +INTERRUPTED \(exit status 130\)" "$work/out" ||
      fail "$how: the $stage stage, which the interrupt ended, is not named interrupted: $(tail -n 40 "$work/out")"
  done
  ! grep -q "FAILED" "$work/out" || fail "$how: an interrupt is reported as a failure: $(tail -n 40 "$work/out")"
  grep -qxF "interrupted: the stages that had not started did not run" "$work/out" ||
    fail "$how: the summary does not say so: $(tail -n 40 "$work/out")"
}

# A stage whose tests fail: its failed test's output on the screen, and no passed test's line,
# whatever the passed test's name says.
FAKE_TESTS_FAIL=1 run
status=$?
[ "$status" -eq 1 ] || fail "failed tests: exited with $status: $(cat "$work/out")"
grep -qF "what the broken test printed" "$work/out" && grep -qF "2 - ScenarioTest.Broken" "$work/out" ||
  fail "failed tests: the failure's output is not shown: $(cat "$work/out")"
! grep -q "AFailedConnectionLogsOnce" "$work/out" ||
  fail "failed tests: a passed test is shown among the failures: $(cat "$work/out")"
grep -qE "^  linux +FAILED \(exit status 8\), 2 tests, 1 failed" "$work/out" ||
  fail "failed tests: the summary does not count them: $(cat "$work/out")"

# A program that a stage left running keeps no lock: the next run runs.
FAKE_DAEMON=windows run
run
status=$?
[ "$status" -eq 0 ] || fail "after a stage that left a program running: exited with $status: $(cat "$work/out")"

interrupted Ctrl+C 130
# The four stages with tests share the processors, or as many tests at once as asked for, and
# the builds share them alike, unless their count is given.
share=$((($(nproc) + 3) / 4))
grep -qxF "linux: --workflow --preset linux (CTEST_PARALLEL_LEVEL=$share CMAKE_BUILD_PARALLEL_LEVEL=$share)" "$log" ||
  fail "the linux stage's tests and build jobs do not run $share at once: $(cat "$log")"
CTEST_PARALLEL_LEVEL=12 interrupted SIGTERM 143
grep -qxF "windows-x64: --workflow --preset windows-x64 (CTEST_PARALLEL_LEVEL=3 CMAKE_BUILD_PARALLEL_LEVEL=3)" "$log" ||
  fail "the windows-x64 stage's tests and build jobs do not run 3 at once of 12: $(cat "$log")"
CTEST_PARALLEL_LEVEL=1 CMAKE_BUILD_PARALLEL_LEVEL=5 run
grep -qxF "reproducible: windows (CTEST_PARALLEL_LEVEL=1 CMAKE_BUILD_PARALLEL_LEVEL=5)" "$log" ||
  fail "the reproducible stage does not run one test and 5 build jobs at once as asked: $(cat "$log")"

finish
