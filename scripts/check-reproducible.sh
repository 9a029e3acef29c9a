#!/usr/bin/env bash
# Builds the add-on twice from scratch, in two fresh build trees of different names, and checks
# that both give the same bytes: every file of the installed tree (the DLL among them) and the
# release package.
#
#   scripts/check-reproducible.sh [PRESET]    (--help prints the usage)
#
# PRESET is a configure preset of CMakePresets.json that makes a package (windows when not
# given); each tree is configured with it, with the tree and the package's folder set apart, and
# only the package and what it holds are built. The trees are made in build/ and removed after a
# check that passed, and when the check is interrupted; after one that failed they stay, for a
# look at what differs. A preset that is not there, or one that makes no package (linux, for
# instance), is refused with the status 2, and leaves nothing behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() {
  echo "usage: check-reproducible.sh [PRESET]"
  echo "Builds the add-on twice from scratch in build/ and checks that both give the same bytes."
  echo "PRESET is a configure preset that makes a package: windows (when not given) or windows-x64"
}
refuse() {
  echo "check-reproducible: $1" >&2
  usage >&2
  exit 2
}
if [ "$*" = --help ]; then
  usage || {
    echo "check-reproducible: cannot write to standard output" >&2
    exit 1
  }
  exit 0
fi
[ $# -le 1 ] || refuse "one preset at most"
preset=${1-windows}
cmake --list-presets=configure | sed -nE 's/^ +"([^"]+)".*/\1/p' | grep -qxF -- "$preset" ||
  refuse "there is no configure preset '$preset' in CMakePresets.json"

mkdir -p build
work=$(mktemp -d "build/reproducible-$preset.XXXXXX")
# An interrupted check leaves no tree behind.
trap 'rm -rf "$work"; exit 130' INT
trap 'rm -rf "$work"; exit 143' TERM
# Different lengths, so that a path of the tree that reached a file would also move its bytes.
trees=("$work/a" "$work/second-tree")

# The SHA-256 of every file below a folder, by its path there, in a fixed order.
digests() {
  (cd "$1" && find . -type f | LC_ALL=C sort | xargs -d '\n' sha256sum)
}

for tree in "${trees[@]}"; do
  echo "check-reproducible: building $preset from scratch in $tree"
  # Each tree's configure and build output goes to its build.log, shown when either fails.
  if ! cmake --preset "$preset" -B "$tree" -DYAWKEEP_DIST_DIR="$root/$tree/dist" \
    >"$tree.build.log" 2>&1; then
    tail -n 60 "$tree.build.log"
    echo "check-reproducible: $preset: configuring $tree failed (all of it in $tree.build.log)" >&2
    exit 1
  fi
  # The list is taken whole first: grep -q would stop reading at the match, and ninja, cut off
  # by SIGPIPE, would fail the pipeline.
  targets=$(ninja -C "$tree" -t targets all)
  if ! grep -q '^yawkeep_package:' <<<"$targets"; then
    rm -rf "$work"
    refuse "the preset $preset makes no package (YAWKEEP_PACKAGE is off): name one that does"
  fi
  if ! cmake --build "$tree" --target yawkeep_package >>"$tree.build.log" 2>&1; then
    tail -n 60 "$tree.build.log"
    echo "check-reproducible: $preset: the build in $tree failed (all of it in $tree.build.log)" >&2
    exit 1
  fi
  # What a pilot gets: the installed tree as the package holds it, and the package itself.
  digests "$tree/packaging/stage" >"$tree/stage.sha256"
  digests "$tree/dist" >"$tree/dist.sha256"
done

status=0
for listing in stage.sha256 dist.sha256; do
  if ! diff -u "${trees[0]}/$listing" "${trees[1]}/$listing"; then
    status=1
  fi
done
if [ "$status" -ne 0 ]; then
  echo "check-reproducible: $preset: the two builds differ (above); both trees stay in $work" >&2
  exit 1
fi
cat "${trees[0]}/stage.sha256" "${trees[0]}/dist.sha256"
echo "check-reproducible: $preset: two builds from scratch gave the same bytes"
rm -rf "$work"
