#!/usr/bin/env bash
# Flies the rig's vessel of every recording of the module in the simulator's own core (the
# DeltaGlider, or Atlantis in atlantis-glide/) and prints the rig's figures beside the
# recording's. The recordings are not part of the project: they sit in a folder beside the
# clone, ../shared/realcore, or wherever YAWKEEP_RECORDINGS points, in its sub-folders too; those
# of ground/ and orbit/ are left out (no flight of the rig's schedule, and a vessel the rig does
# not fly). Without the folder beside the clone the comparison is skipped, with the status 77,
# which test.sh counts as skipped, not passed; a YAWKEEP_RECORDINGS that names no folder is
# refused. A recording whose verdict the rig is known not to meet is listed, with both figures,
# in recordings-known-differences.txt beside this script: its difference is printed and does
# not fail the run, but a listed recording that agrees now does, so that the list stays true.
# Fails when a verdict differs, a recording cannot be read or the rig fails in any other way;
# bad arguments are refused with the status 2 before anything runs.
set -uo pipefail

usage() {
  cat <<'USAGE'
Usage: scripts/compare-recordings.sh [--help] [YAWKEEP_FLY]

Runs YAWKEEP_FLY --compare on every recording (*.csv) of the simulator's core in
../shared/realcore beside the clone, or in the folder that YAWKEEP_RECORDINGS names, and in
their sub-folders, but for ground/ and orbit/, and says how many it compared.
YAWKEEP_FLY is the rig's program, by default build/linux/tools/fly/yawkeep-fly of the clone.

A recording listed in scripts/recordings-known-differences.txt (its path within the folder,
then the recording's and the rig's figures) may differ: its line is printed instead.

Exits with 0 when every verdict agrees or differs as listed, 1 when one differs otherwise,
a listed one agrees, or the rig fails on a recording (one it cannot read, say), 2 for bad
arguments or a YAWKEEP_RECORDINGS that is no folder, 77 when there are no recordings.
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
  [ -d "$recordings" ] || refuse "YAWKEEP_RECORDINGS=$recordings is not a folder"
  recordings=$(realpath -- "$recordings")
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
# The known differences: each line the recording's path within the folder, a tab, and the
# figures; lines that start with # are comments.
known_list=scripts/recordings-known-differences.txt
declare -A known=()
if [ -f "$known_list" ]; then
  while IFS=$'\t' read -r name figures; do
    case $name in '' | '#'*) continue ;; esac
    known[$name]=$figures
  done <"$known_list"
fi
failed=0
listed=()
for file in "${files[@]}"; do
  echo "==> $file"
  "$fly" --compare "$file"
  status=$?
  name=${file#"$recordings"/}
  if [ -n "${known[$name]+listed}" ]; then
    case $status in
      3) listed+=("$name: ${known[$name]}") ;;
      0)
        echo "compare-recordings: $file agrees now: take it off $known_list" >&2
        failed=$((failed + 1))
        ;;
      *)
        echo "compare-recordings: $file: yawkeep-fly exited with $status" >&2
        failed=$((failed + 1))
        ;;
    esac
  elif [ "$status" -ne 0 ]; then
    echo "compare-recordings: $file: yawkeep-fly exited with $status" >&2
    failed=$((failed + 1))
  fi
  echo
done
if [ "${#listed[@]}" -gt 0 ]; then
  echo "compare-recordings: ${#listed[@]} known differences (recording, then rig), as $known_list lists them:"
  printf '  %s\n' "${listed[@]}"
fi
echo "compare-recordings: compared ${#files[@]} recordings in $recordings (ground/ and orbit/ left out), $failed with a different verdict or unread, ${#listed[@]} known to differ"
[ "$failed" -eq 0 ]
