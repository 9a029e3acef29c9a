#!/usr/bin/env bash
# Flies the rig's vessel of every recording of the module in the simulator's own core (the
# DeltaGlider, or Atlantis in atlantis-glide/) and prints the rig's figures beside the
# recording's. The recordings are not part of the project: they sit in a folder beside the
# clone, ../shared/realcore, or wherever YAWKEEP_RECORDINGS points, in its sub-folders too; those
# of ground/ and orbit/ are left out (no flight of the rig's schedule, and a vessel the rig does
# not fly). Without any the comparison is skipped, with the status 77, which test.sh counts as
# skipped, not passed. Fails when a verdict differs or a recording cannot be read; bad arguments
# are refused with the status 2 before anything runs.
set -uo pipefail

usage() {
  cat <<'USAGE'
Usage: scripts/compare-recordings.sh [--help] [YAWKEEP_FLY]

Runs YAWKEEP_FLY --compare on every recording (*.csv) of the simulator's core in
../shared/realcore beside the clone, or in the folder that YAWKEEP_RECORDINGS names, and in
their sub-folders, but for ground/ and orbit/, and says how many it compared.
YAWKEEP_FLY is the rig's program, by default build/linux/tools/fly/yawkeep-fly of the clone.

Exits with 0 when every verdict agrees, 1 when one differs or a recording cannot be read,
2 for bad arguments, 77 when there are no recordings.
USAGE
}

refuse() {
  echo "compare-recordings: $*" >&2
  echo "Run with --help for more information." >&2
  exit 2
}

case ${1-} in
  --help)
    [ "$#" -eq 1 ] || refuse "--help takes nothing after it"
    usage
    exit 0
    ;;
  -?*) refuse "unknown option: $1" ;;
esac
[ "$#" -le 1 ] || refuse "one program at most, not $#: $*"
# The program and the folder are named from where the script was started.
if [ "$#" -eq 1 ]; then
  [ -f "$1" ] && [ -x "$1" ] || refuse "$1 is not an executable file"
  fly=$(realpath -- "$1")
fi
recordings=${YAWKEEP_RECORDINGS:-}
if [ -n "$recordings" ]; then
  recordings=$(realpath -m -- "$recordings")
fi

cd "$(dirname "$0")/.." || exit 1
fly=${fly:-build/linux/tools/fly/yawkeep-fly}
recordings=${recordings:-../shared/realcore}
files=()
if [ -d "$recordings" ]; then
  mapfile -d '' files < <(find -H "$recordings" \
    \( -path "$recordings/ground" -o -path "$recordings/orbit" \) -prune \
    -o -type f -name '*.csv' -print0 | sort -z)
fi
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
echo "compare-recordings: compared ${#files[@]} recordings in $recordings (ground/ and orbit/ left out), $differ with a different verdict or unread"
[ "$differ" -eq 0 ]
