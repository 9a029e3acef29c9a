#!/usr/bin/env bash
# Runs the stand-in host on a module that must crash: the host must report the crash inside
# the named callback and exit with 3. It runs twice, since a crash must leave a host folder
# that the stand-in laid out as its own, to be laid out again.
#   expect_crash.sh CALLBACK HOST [ARGUMENT]...
set -uo pipefail
callback=$1
shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for run in first second; do
  # Into a file, not a pipe: Wine's background processes hold on to a pipe for seconds after
  # the program has exited.
  "$@" >"$output" 2>&1
  status=$?
  cat "$output"
  if [ "$status" -ne 3 ]; then
    echo "the $run run: the host exited with $status, not with 3 for a crash"
    exit 1
  fi
  if ! grep -qF "the module crashed in $callback: " "$output"; then
    echo "the $run run: no report of a crash in $callback"
    exit 1
  fi
done
