#!/usr/bin/env bash
# yawkeep-window's command line: bad arguments get status 2 and leave the files alone, a path
# that cannot be written fails without leaving anything behind, and a good run replaces the
# file whole.
#   command_line_test.sh TOOL SCRATCH_DIR
set -euo pipefail
tool=$1 scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

echo "precious" >kept.svg
for arguments in "" "kept.svg extra.svg" "--output kept.svg" "-x"; do
  # shellcheck disable=SC2086
  status=0; "$tool" $arguments >/dev/null 2>err.txt || status=$?
  [ "$status" -eq 2 ] || fail "'$arguments' gave status $status, not 2"
  grep -q "^usage: yawkeep-window" err.txt || fail "'$arguments' printed no usage"
done
[ "$(cat kept.svg)" = "precious" ] || fail "a refused run changed kept.svg"

status=0; "$tool" missing-folder/out.svg 2>err.txt || status=$?
[ "$status" -ne 0 ] || fail "a path in a missing folder was taken"
grep -q "cannot write missing-folder/out.svg" err.txt || fail "no reason for the failed write"
if [ -w /dev/full ]; then
  status=0; "$tool" - >/dev/full 2>/dev/null || status=$?
  [ "$status" -ne 0 ] || fail "a full standard output was taken for a write"
fi

"$tool" kept.svg || fail "a good run failed"
grep -q "</svg>" kept.svg || fail "the drawing is not whole"
"$tool" - | cmp -s - kept.svg || fail "the standard output differs from the file"

leftovers=$(ls -A | grep -v -e '^kept\.svg$' -e '^err\.txt$' || true)
[ -z "$leftovers" ] || fail "the runs left behind: $leftovers"

[ "$failures" -eq 0 ] && echo "yawkeep-window's command line: all checks passed"
exit "$failures"
