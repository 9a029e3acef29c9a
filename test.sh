#!/usr/bin/env bash
# Builds and runs every test: the plain build, the flight rig's DeltaGlider against the
# recordings of the simulator's own core where they are there, the sanitizer build, the fuzzer for
# about a minute with a fixed seed, and both Windows builds (x86 and x64) with their checks of the
# DLL and its scenarios under Wine, each built twice from scratch to compare the bytes. Installs
# what is missing.
#
# Each stage's whole output goes to build/logs/STAGE.log; the screen gets one line per stage,
# the output of what failed, and a summary. The last line counts the stages that passed, failed
# and were skipped (a stage that exits with 77 had nothing to run on: it has not passed), and the
# script fails when any stage failed. Ctrl+C or SIGTERM stops the stage that runs, which takes
# its scratch files with it, and the script there: the summary names the stage that was
# interrupted, and the script exits with 130 (143 for SIGTERM).
#
# The tests of each build run side by side, as many at once as there are processors
# (CTEST_PARALLEL_LEVEL, when set, says how many); a test that must not run beside another
# says so with a fixture or RESOURCE_LOCK, and ctest runs it apart. Like ./build.sh, it is
# refused with the status 2 while another ./test.sh or ./build.sh runs in the checkout.
set -uo pipefail
cd "$(dirname "$0")"
usage() {
  cat <<'USAGE'
usage: ./test.sh [--help]
Builds and runs every test of Yawkeep, stage by stage: the Linux build, the flight rig
against the recordings of the simulator's core, the sanitizer build, the fuzzer for a
minute, and both Windows builds under Wine with their reproducibility checks, installing
what is missing first. Each stage's output goes to build/logs/STAGE.log; the last line
counts the stages that passed, failed and were skipped. It takes no arguments;
CTEST_PARALLEL_LEVEL sets how many tests run at once (the number of processors when unset).
USAGE
}
if [ $# -gt 0 ]; then
  if [ "$*" = --help ]; then
    usage || {
      echo "test.sh: cannot write to standard output" >&2
      exit 1
    }
    exit 0
  fi
  echo "test.sh: it takes no arguments, not '$*'" >&2
  usage >&2
  exit 2
fi
# shellcheck source=scripts/checkout_lock.sh
source scripts/checkout_lock.sh
take_checkout_lock test.sh
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
logs=build/logs
mkdir -p "$logs"
summary=()
passed=0
failed=0
skipped=0
# The status with which a stage says it had nothing to run on.
readonly skip_status=77
# Each stage runs as a job of its own, in its own process group, which the script hands an
# interrupt on to: the stage's programs then tidy up as after Ctrl+C in a terminal.
stage_job=
interrupted=
interrupt() {
  interrupted=$1
  if [ -n "$stage_job" ]; then
    kill -INT -- -"$stage_job" 2>/dev/null
  fi
}
trap 'interrupt 130' INT
trap 'interrupt 143' TERM

# What a stage's log says it ran: ctest's count of tests, or the fuzzer's of inputs.
counts() {
  sed -nE -e 's/^[0-9]+% tests passed, ([0-9]+) tests? failed out of ([0-9]+)$/\2 tests, \1 failed/p' \
    -e 's/^stat::number_of_executed_units: ([0-9]+)$/\1 inputs/p' "$1" | tail -n 1
}

# What failed, from a stage's log: the output of each failed test as ctest printed it (ctest
# marks a test that failed, crashed or timed out with "***"; a passed test's name may say
# "Failed") and its list of them, the build step that failed, a sanitizer's or the fuzzer's
# report, or else the log's end.
failure_output() {
  local log=$1
  if grep -q '^The following tests FAILED:' "$log"; then
    awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {show = /\*\*\*/}
         /^ +Start +[0-9]+: |^[0-9]+% tests passed/ {show = 0}
         show' "$log"
    sed -n '/^The following tests FAILED:/,$p' "$log"
  elif grep -q '^FAILED: ' "$log"; then
    sed -n '/^FAILED: /,$p' "$log" | head -n 80
  elif grep -qE '^==[0-9]+== ?ERROR' "$log"; then
    sed -nE '/^==[0-9]+== ?ERROR/,$p' "$log" | head -n 120
  else
    tail -n 40 "$log"
  fi
}

# stage NAME COMMAND...: runs the command with its output in the stage's log, and records
# whether it passed.
stage() {
  local name=$1
  shift
  local log=$logs/$name.log
  local start=$SECONDS
  [ -z "$interrupted" ] || return 0
  echo "==> $name: $*"
  # Job control gives the job its process group; off again, it prints no notice of the job.
  set -m
  # Without the lock's descriptor, which nothing that the stage leaves running may keep.
  "$@" </dev/null >"$log" 2>&1 {checkout_lock}>&- &
  stage_job=$!
  set +m
  # A wait that a signal cuts short returns at once; the stage is waited for until it has ended.
  while kill -0 "$stage_job" 2>/dev/null; do
    wait "$stage_job"
  done
  wait "$stage_job"
  local status=$?
  stage_job=
  local ran
  ran=$(counts "$log")
  local result="passed"
  if [ -n "$interrupted" ]; then
    result="INTERRUPTED (exit status $status)"
    failed=$((failed + 1))
  elif [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
  elif [ "$status" -eq "$skip_status" ]; then
    result="skipped ($(tail -n 1 "$log"))"
    skipped=$((skipped + 1))
  else
    result="FAILED (exit status $status)"
    failed=$((failed + 1))
    failure_output "$log"
  fi
  local line
  line=$(printf '%-16s %s%s, %d s, log %s' "$name" "$result" "${ran:+, $ran}" \
    $((SECONDS - start)) "$log")
  echo "    $line"
  summary+=("$line")
}

stage install-deps scripts/install-deps.sh
stage linux cmake --workflow --preset linux
stage recordings scripts/compare-recordings.sh
stage linux-sanitize cmake --workflow --preset linux-sanitize
stage fuzz-build cmake --workflow --preset fuzz
stage fuzz scripts/fuzz.sh 60
stage windows cmake --workflow --preset windows
stage reproducible scripts/check-reproducible.sh windows
stage windows-x64 cmake --workflow --preset windows-x64
stage reproducible-x64 scripts/check-reproducible.sh windows-x64

echo
echo "Summary:"
printf '  %s\n' "${summary[@]}"
if [ -n "$interrupted" ]; then
  echo "interrupted: the stages after it did not run"
fi
echo "$passed passed, $failed failed, $skipped skipped"
[ -z "$interrupted" ] || exit "$interrupted"
[ "$failed" -eq 0 ]
