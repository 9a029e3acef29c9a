#!/usr/bin/env bash
# Runs the fuzzer of the fuzz build for SECONDS (a positive whole number up to 604800, a week;
# 60 when not given) with a fixed seed, starting from the seeds made from the scenarios and the
# corpus of earlier runs. Any further arguments go to libFuzzer (for instance -jobs=8, or
# -seed=7). An input that breaks an invariant or trips a sanitizer is kept in
# build/fuzz/artifacts/, and the run fails.
# With -jobs, each job's output goes to fuzz-N.log in build/fuzz/, and each job takes a seed of
# its own (-seed=0) unless a -seed is given: one fixed seed would have every job make the same
# search. The job logs of an earlier run go as a run starts, so that those beside the new ones
# are all of this run.
#
#   scripts/fuzz.sh 3600 -jobs=8 -workers=8   # an hour, eight jobs with seeds of their own
#
# The fuzz build (clang with libFuzzer and the sanitizers, in build/fuzz) is one that build.sh
# does not make: it is made first when it is not there (cmake --workflow --preset fuzz), and
# brought up to date when it is, so that the fuzzer is always that of the sources.
#
# The fuzzer runs in a process group of its own, which Ctrl+C or SIGTERM to the script is handed
# on to as it came, so that libFuzzer's jobs end with it; the script then waits for the fuzzer to
# end and exits with 130 or 143. A shell that starts the script in the background without job
# control has it ignore SIGINT, which it then cannot catch: stop such a run with SIGTERM.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The longest run: a week, well within the whole seconds that libFuzzer reads right.
readonly longest=604800
usage() {
  echo "usage: fuzz.sh [SECONDS [LIBFUZZER_ARGUMENT...]]"
  echo "SECONDS is a positive whole number up to $longest (a week), 60 when not given"
}
refuse() {
  echo "fuzz.sh: $1" >&2
  usage >&2
  exit 2
}
if [ "$*" = --help ]; then
  usage || {
    echo "fuzz.sh: cannot write to standard output" >&2
    exit 1
  }
  exit 0
fi
seconds=60
if [ $# -gt 0 ]; then
  seconds=$1
  shift
fi
[[ $seconds =~ ^[1-9][0-9]*$ ]] ||
  refuse "the time to fuzz is a positive whole number of seconds, not '$seconds'"
# Compared as text first: a number too long for the shell's arithmetic would wrap around.
[ ${#seconds} -le ${#longest} ] && [ "$seconds" -le "$longest" ] ||
  refuse "the time to fuzz is at most $longest seconds (a week), not $seconds"
# One fixed seed, unless several jobs are asked for and no seed is given.
seed=-seed=1
for argument in "$@"; do
  case $argument in
    -seed=*) seed= ;;
    -jobs=*) seed=${seed:+-seed=0} ;;
  esac
done
# apart COMMAND...: runs the command in a process group of its own, which an interrupt of the
# script is handed on to as it came; its status is the command's, and once an interrupted
# command has ended the script exits with 130 or 143. Between commands, an interrupt ends the
# script at once.
running=
starting=
stopped=
signal=
stop() {
  stopped=$1 signal=$2
  if [ -n "$running" ]; then
    kill -"$signal" -- -"$running" 2>/dev/null || true
  elif [ -z "$starting" ]; then
    exit "$stopped"
  fi
}
trap 'stop 130 INT' INT
trap 'stop 143 TERM' TERM
apart() {
  starting=1
  # Job control gives the command its process group; off again, it prints no notice of the job.
  set -m
  "$@" &
  running=$!
  set +m
  starting=
  # An interrupt that came while the command was being started is handed on now.
  [ -z "$stopped" ] || kill -"$signal" -- -"$running" 2>/dev/null || true
  # A wait that a signal cuts short returns at once; the command is waited for until it has
  # ended.
  while kill -0 "$running" 2>/dev/null; do
    wait "$running" || true
  done
  local status=0
  wait "$running" || status=$?
  running=
  [ -z "$stopped" ] || exit "$stopped"
  return "$status"
}
build=$root/build/fuzz
cd "$root"
if [ -f "$build/CMakeCache.txt" ]; then
  made=(cmake --build --preset fuzz)
else
  echo "fuzz.sh: making the fuzz build in build/fuzz (cmake --workflow --preset fuzz)" >&2
  made=(cmake --workflow --preset fuzz)
fi
apart "${made[@]}" || {
  echo "fuzz.sh: the fuzz build failed (${made[*]}); its output is above" >&2
  exit 1
}
mkdir -p "$build/corpus" "$build/artifacts"
# The fuzzer's scratch directories go into a folder of the script's, removed however the run
# ends: libFuzzer ends an interrupted run at once, past the fuzzer's own removal of them.
scratch=$(mktemp -d "$build/scratch.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
# libFuzzer writes the jobs' logs into the working directory.
cd "$build"
rm -f fuzz-[0-9]*.log
# An absolute artifact path: a sanitizer report can come while the run is in its scratch
# directory.
status=0
apart "$build/fuzz/yawkeep_fuzz" ${seed:+"$seed"} -max_total_time="$seconds" -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$@" "$build/corpus" \
  "$build/fuzz/seeds" || status=$?
# libFuzzer's status for a fault found is 77, the status with which a stage of ./test.sh says it
# had nothing to run on: a fault is told as the failure it is.
if [ "$status" -eq 77 ]; then
  echo "fuzz.sh: the fuzzer found a fault; the input that shows it is in $build/artifacts/" >&2
  exit 1
fi
exit "$status"
