#!/usr/bin/env bash
# ./test.sh stops at once when it is interrupted, by Ctrl+C (SIGINT to its process group) or by
# SIGTERM to the script alone: the stage that runs is handed the interrupt and tidies up, the
# stages after it do not run, the summary names the stage as interrupted, not as failed, and the
# script exits with 130 or 143. While it runs, a second ./test.sh in the checkout is refused
# with the status 2. It prints its usage with --help and refuses any other argument with the
# status 2, before any stage runs; each stage runs its tests as many at once as there are
# processors, or as CTEST_PARALLEL_LEVEL says. A stage whose tests fail shows the output of the
# failed ones, and no passed one. Run on a copy of the script in a scratch tree, with stand-in
# stages: a cmake that records its arguments and how many tests it would run at once, and
# passes (or fails the linux stage's tests), and a fuzz.sh that makes a scratch folder and,
# interrupted, removes it and exits with 72, as libFuzzer does.
# Usage: test_script_test.sh TEST_SH CHECKOUT_LOCK_SH
# shellcheck source=support/script_test.sh
source "$(dirname "$0")/support/script_test.sh" "$1" || exit 1

root=$work/root
mkdir -p "$root/scripts" "$work/bin"
cp "$script" "$root/test.sh"
cp "$2" "$root/scripts/checkout_lock.sh"
cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
echo "cmake $* (CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL-})" >>"$FAKE_LOG"
# With FAKE_TESTS_FAIL, the linux stage's tests fail as ctest reports it: one passed test whose
# name has "Failed" in it, one failed test with its output.
if [ -n "${FAKE_TESTS_FAIL-}" ] && [ "$*" = "--workflow --preset linux" ]; then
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
CMAKE
printf '#!/usr/bin/env bash\nexit 0\n' >"$root/scripts/install-deps.sh"
cp "$root/scripts/install-deps.sh" "$root/scripts/check-reproducible.sh"
cp "$root/scripts/install-deps.sh" "$root/scripts/compare-recordings.sh"
cat >"$root/scripts/fuzz.sh" <<'FUZZ'
#!/usr/bin/env bash
echo "fuzz.sh $*" >>"$FAKE_LOG"
[ -z "${FAKE_TESTS_FAIL-}" ] || exit 0
mkdir -p "$FAKE_SCRATCH"
trap 'rm -rf "$FAKE_SCRATCH"; echo "run interrupted; exiting"; exit 72' INT
touch "$FAKE_SCRATCH/started"
while :; do sleep 0.1; done
FUZZ
chmod +x "$work/bin/cmake" "$root/scripts/"*.sh
log=$work/log
export FAKE_LOG=$log FAKE_SCRATCH=$root/build/fuzz/scratch PATH="$work/bin:$PATH"
# The count of tests at once that the test itself may have been given (by ./test.sh, say).
unset CTEST_PARALLEL_LEVEL

# interrupted HOW STATUS: the script, stopped in the fuzz stage.
interrupted() {
  local how=$1 expected=$2
  : >"$log"
  set -m
  "$root/test.sh" >"$work/out" 2>&1 &
  local job=$!
  for _ in $(seq 200); do
    [ -e "$FAKE_SCRATCH/started" ] && break
    sleep 0.1
  done
  [ -e "$FAKE_SCRATCH/started" ] || fail "$how: the fuzz stage did not start: $(cat "$work/out")"
  # Refused at once; one that went on would stop in its fuzz stage, which the timeout ends.
  timeout -s INT 10 "$root/test.sh" >"$work/second.out" 2>&1
  local second=$?
  [ "$second" -eq 2 ] && grep -qF "test.sh: another ./build.sh or ./test.sh is running in this checkout" "$work/second.out" ||
    fail "$how: a second run while the first ran exited with $second: $(cat "$work/second.out")"
  [ "$(grep -c -- "--preset linux (" "$log")" -eq 1 ] || fail "$how: the second run went on: $(cat "$log")"
  if [ "$how" = Ctrl+C ]; then
    kill -INT -- -"$job"
  else
    kill -TERM "$job"
  fi
  {
    timeout 20 tail --pid="$job" -s 0.1 -f /dev/null || kill -KILL -- -"$job"
    wait "$job"
    local status=$?
    set +m
  } 2>/dev/null
  [ "$status" -eq "$expected" ] || fail "$how: exited with $status: $(cat "$work/out")"
  grep -qE "^  fuzz +INTERRUPTED" "$work/out" || fail "$how: the fuzz stage is not named interrupted: $(cat "$work/out")"
  ! grep -q "FAILED" "$work/out" || fail "$how: an interrupt is reported as a failure: $(cat "$work/out")"
  grep -qF "interrupted: the stages after it did not run" "$work/out" ||
    fail "$how: the summary does not say so: $(cat "$work/out")"
  ! grep -q -- "--preset windows" "$log" || fail "$how: the script went on: $(cat "$log")"
  [ ! -e "$FAKE_SCRATCH" ] || fail "$how: the fuzz stage's scratch folder was left"
}

# The usage on standard output, and refusals before any stage runs (a run that went on would
# stop in its fuzz stage, which the timeout ends).
: >"$log"
timeout -s INT 10 "$root/test.sh" --help >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] && grep -q "^usage: ./test.sh" "$work/out" || fail "--help: exited with $status: $(cat "$work/out")"
[ ! -s "$log" ] && [ ! -e "$root/build" ] || fail "--help went on: $(cat "$log")"
for arguments in "-j4" "--help --help" "linux" "--"; do
  # shellcheck disable=SC2086
  timeout -s INT 10 "$root/test.sh" $arguments >"$work/out" 2>&1
  status=$?
  [ "$status" -eq 2 ] && grep -qF "test.sh: it takes no arguments, not '$arguments'" "$work/out" ||
    fail "'$arguments': exited with $status: $(cat "$work/out")"
  [ ! -s "$log" ] && [ ! -e "$root/build" ] || fail "'$arguments' went on: $(cat "$log")"
done

# A stage whose tests fail: its failed test's output on the screen, and no passed test's line,
# whatever the passed test's name says.
: >"$log"
FAKE_TESTS_FAIL=1 timeout 60 "$root/test.sh" >"$work/out" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "failed tests: exited with $status: $(cat "$work/out")"
grep -qF "what the broken test printed" "$work/out" && grep -qF "2 - ScenarioTest.Broken" "$work/out" ||
  fail "failed tests: the failure's output is not shown: $(cat "$work/out")"
! grep -q "AFailedConnectionLogsOnce" "$work/out" ||
  fail "failed tests: a passed test is shown among the failures: $(cat "$work/out")"
grep -qE "^  linux +FAILED \(exit status 8\), 2 tests, 1 failed" "$work/out" ||
  fail "failed tests: the summary does not count them: $(cat "$work/out")"

interrupted Ctrl+C 130
# The stages' tests side by side: as many as there are processors, or as many as asked for.
grep -qxF "cmake --workflow --preset linux (CTEST_PARALLEL_LEVEL=$(nproc))" "$log" ||
  fail "the linux stage's tests do not run $(nproc) at once: $(cat "$log")"
CTEST_PARALLEL_LEVEL=3 interrupted SIGTERM 143
grep -qxF "cmake --workflow --preset linux (CTEST_PARALLEL_LEVEL=3)" "$log" ||
  fail "the linux stage's tests do not run 3 at once when asked: $(cat "$log")"

finish
