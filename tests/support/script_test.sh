# What the tests of the project's scripts share, sourced by each: the script under test, copied
# by the test into a scratch tree, $work, which goes when the test ends; fail, which counts a
# failed case; and finish, which ends the test with the count.
#   source script_test.sh SCRIPT
set -uo pipefail
# Without its script or its scratch tree, a test would write its stand-ins over the machine's own
# programs: it stops there.
script=$(realpath -e "$1") || exit 1
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

finish() {
  [ "$failures" -eq 0 ] && echo "all cases passed"
  exit $((failures > 0))
}
