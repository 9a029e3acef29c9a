#!/usr/bin/env bash
# Flies the rig's DeltaGlider on every recording of the module in the simulator's own core and
# prints the rig's figures beside the recording's. The recordings are not part of the project:
# they sit in a folder beside the clone, ../shared/realcore, or wherever YAWKEEP_RECORDINGS
# points. Without them the comparison is skipped, with the status 77, which test.sh counts as
# skipped, not passed. Fails when a verdict differs or a recording cannot be read.
# Usage: compare-recordings.sh [YAWKEEP_FLY]
set -uo pipefail
cd "$(dirname "$0")/.."
fly=${1:-build/linux/tools/fly/yawkeep-fly}
recordings=${YAWKEEP_RECORDINGS:-../shared/realcore}
shopt -s nullglob
files=("$recordings"/*.csv)
if [ "${#files[@]}" -eq 0 ]; then
  echo "compare-recordings: no recordings in $recordings"
  exit 77
fi
if [ ! -x "$fly" ]; then
  echo "compare-recordings: $fly is not built: run ./build.sh" >&2
  exit 1
fi
differ=0
for file in "${files[@]}"; do
  echo "==> $file"
  "$fly" --compare "$file"
  status=$?
  if [ "$status" -ne 0 ]; then
    echo "compare-recordings: $file: yawkeep-fly exited with $status" >&2
    differ=$((differ + 1))
  fi
  echo
done
echo "compare-recordings: ${#files[@]} recordings, $differ with a different verdict or unread"
[ "$differ" -eq 0 ]
