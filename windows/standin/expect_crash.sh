#!/usr/bin/env bash
# Runs the stand-in host on a module that must crash: the host must report the crash inside
# the named callback and exit with 3.
#   expect_crash.sh CALLBACK HOST [ARGUMENT]...
set -uo pipefail
callback=$1
shift
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if [ "$status" -ne 3 ]; then
  echo "the host exited with $status, not with 3 for a crash"
  exit 1
fi
if ! grep -qF "the module crashed in $callback: " <<<"$output"; then
  echo "no report of a crash in $callback"
  exit 1
fi
