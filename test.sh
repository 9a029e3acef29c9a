#!/usr/bin/env bash
# Builds and runs every test: the plain build, the flight rig's DeltaGlider against the
# recordings of the simulator's own core where they are there, the sanitizer build, the fuzzer for
# about a minute with a fixed seed, and both Windows builds (x86 and x64) with their checks of the
# DLL and its scenarios under Wine, each built twice from scratch to compare the bytes. Installs
# what is missing.
#
# The stages run side by side, each once what it needs has ended: install-deps first, then all
# the others at once, but recordings after linux (whose flight rig it flies) and the fuzzer's
# run after the fuzz build. Each stage's whole output goes to build/logs/STAGE.log; the screen
# gets a line as each stage starts and one as it ends, with the output of what failed, and then
# a summary in the stages' order. The last line counts the stages that passed, failed and were
# skipped (a stage that exits with 77 had nothing to run on: it has not passed), and the script
# fails when any stage failed. Ctrl+C or SIGTERM stops every stage that runs, each of which
# takes its scratch files with it, and the script there: no stage starts after it, the summary
# names the stages that were interrupted and those that had not started, and the script exits
# with 130 (143 for SIGTERM).
#
# The tests of each build run side by side; the four stages with tests share the processors,
# each running a quarter of CTEST_PARALLEL_LEVEL at once (the number of processors when unset),
# at least one. A test that must not run beside another says so with a fixture or
# RESOURCE_LOCK, and ctest runs it apart. Like ./build.sh, it is refused with the status 2
# while another ./test.sh or ./build.sh runs in the checkout.
set -uo pipefail
cd "$(dirname "$0")"
usage() {
  cat <<'USAGE'
usage: ./test.sh [--help]
Builds and runs every test of Yawkeep, its stages side by side: the Linux build, the
flight rig against the recordings of the simulator's core, the sanitizer build, the fuzzer
for a minute, and both Windows builds under Wine with their reproducibility checks,
installing what is missing first. Each stage's output goes to build/logs/STAGE.log; the
last line counts the stages that passed, failed and were skipped. It takes no arguments;
CTEST_PARALLEL_LEVEL sets how many tests run at once in all, shared by the four stages
with tests (the number of processors when unset).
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
total=${CTEST_PARALLEL_LEVEL:-$(nproc)}
if ! [[ $total =~ ^[1-9][0-9]{0,5}$ ]]; then
  echo "test.sh: CTEST_PARALLEL_LEVEL is how many tests run at once, a positive whole number," \
    "not '$total'" >&2
  exit 2
fi
# shellcheck source=scripts/checkout_lock.sh
source scripts/checkout_lock.sh
take_checkout_lock test.sh
logs=build/logs
mkdir -p "$logs"
# The status with which a stage says it had nothing to run on.
readonly skip_status=77

# The stages in the summary's order, each with its command and the stage that it needs to have
# ended first, besides install-deps, which every other stage needs. The others do not share a
# tree: each build has its own, the fuzzer's run brings the fuzz build up to date, the
# reproducibility checks build in fresh trees of their own, and each Windows build has its own
# Wine prefix.
readonly stages=(install-deps linux recordings linux-sanitize fuzz-build fuzz windows reproducible
  windows-x64 reproducible-x64)
declare -A command=(
  [install-deps]="scripts/install-deps.sh"
  [linux]="cmake --workflow --preset linux"
  [recordings]="scripts/compare-recordings.sh"
  [linux-sanitize]="cmake --workflow --preset linux-sanitize"
  [fuzz-build]="cmake --workflow --preset fuzz"
  [fuzz]="scripts/fuzz.sh 60"
  [windows]="cmake --workflow --preset windows"
  [reproducible]="scripts/check-reproducible.sh windows"
  [windows-x64]="cmake --workflow --preset windows-x64"
  [reproducible-x64]="scripts/check-reproducible.sh windows-x64"
)
# The flight rig that compares the recordings is the linux build's.
declare -A needs=([recordings]=linux [fuzz]=fuzz-build)
# The stages that run tests share the processors: the four of them run side by side, each with
# its part of CTEST_PARALLEL_LEVEL (the number of processors when unset), at least one. The
# builds, as many as seven at once in a fresh clone, share them in the same parts, unless
# CMAKE_BUILD_PARALLEL_LEVEL says otherwise.
readonly test_stages=4
export CTEST_PARALLEL_LEVEL=$(((total + test_stages - 1) / test_stages))
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$CTEST_PARALLEL_LEVEL}

declare -A job started line
passed=0
failed=0
skipped=0
# Each stage runs as a job of its own, in its own process group, which the script hands an
# interrupt on to: the stage's programs then tidy up as after Ctrl+C in a terminal. The stages
# that run when the interrupt comes are the interrupted ones.
declare -A stopped
interrupted=
interrupt() {
  interrupted=$1
  local name
  for name in "${!job[@]}"; do
    stopped[$name]=1
    kill -INT -- -"${job[$name]}" 2>/dev/null
  done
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

# start NAME: starts the stage's command, with its output in the stage's log.
start() {
  local name=$1
  local -a words
  read -ra words <<<"${command[$name]}"
  echo "==> $name: ${command[$name]}"
  started[$name]=$SECONDS
  # Job control gives the job its process group; off again, it prints no notice of the job.
  set -m
  # Without the lock's descriptor, which nothing that the stage leaves running may keep.
  "${words[@]}" </dev/null >"$logs/$name.log" 2>&1 {checkout_lock}>&- &
  job[$name]=$!
  set +m
  # An interrupt that came while the stage was being started is handed on now.
  if [ -n "$interrupted" ]; then
    stopped[$name]=1
    kill -INT -- -"${job[$name]}" 2>/dev/null
  fi
}

# finish NAME STATUS: records whether the stage that ended with STATUS passed, and prints its
# line, with the output of what failed.
finish() {
  local name=$1 status=$2
  local log=$logs/$name.log
  local ran
  ran=$(counts "$log")
  local result="passed"
  if [ -n "${stopped[$name]-}" ]; then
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
  line[$name]=$(printf '%-16s %s%s, %d s, log %s' "$name" "$result" "${ran:+, $ran}" \
    $((SECONDS - started[$name])) "$log")
  echo "    ${line[$name]}"
}

# ready NAME: whether the stage has not started and what it needs has ended.
ready() {
  local name=$1 need
  [ -z "${started[$name]-}" ] || return 1
  for need in install-deps ${needs[$name]-}; do
    [ "$need" = "$name" ] && continue
    [ -n "${line[$need]-}" ] || return 1
  done
}

# Every stage starts as soon as what it needs has ended, until an interrupt; the script waits
# for each stage that runs to end.
while :; do
  if [ -z "$interrupted" ]; then
    for name in "${stages[@]}"; do
      ! ready "$name" || start "$name"
    done
  fi
  [ ${#job[@]} -gt 0 ] || break
  # A wait that a signal cuts short returns at once, without naming a job.
  ended=
  wait -n -p ended "${job[@]}" 2>/dev/null
  status=$?
  for name in "${!job[@]}"; do
    if [ "${job[$name]}" = "${ended-}" ]; then
      unset "job[$name]"
      finish "$name" "$status"
    elif ! kill -0 "${job[$name]}" 2>/dev/null; then
      # A stage that has ended can be gone from the shell's table of jobs (it was seen once, as
      # a signal came), where wait -n no longer finds it but returns at once, for ever; the
      # shell keeps its status for wait.
      wait "${job[$name]}"
      gone=$?
      unset "job[$name]"
      finish "$name" "$gone"
    fi
  done
done

echo
echo "Summary:"
not_run=()
for name in "${stages[@]}"; do
  if [ -n "${line[$name]-}" ]; then
    echo "  ${line[$name]}"
  else
    not_run+=("$name")
  fi
done
if [ -n "$interrupted" ]; then
  echo "interrupted: the stages that had not started did not run${not_run[*]:+: ${not_run[*]}}"
fi
echo "$passed passed, $failed failed, $skipped skipped"
[ -z "$interrupted" ] || exit "$interrupted"
[ "$failed" -eq 0 ]
