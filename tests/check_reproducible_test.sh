#!/usr/bin/env bash
# scripts/check-reproducible.sh prints its usage with --help, and refuses, with the status 2 and
# before it builds anything, a preset that is not there and one that makes no package, and
# leaves no tree behind then, after a check that passed, or when it is interrupted. Run on a copy of the script in a scratch tree,
# with a cmake and a ninja that record their arguments: the stand-in configure makes a tree that
# holds the package's target for the preset windows only, and the stand-in build makes the same
# files every time (FAKE_BUILD=slow: it waits first).
# Usage: check_reproducible_test.sh CHECK_REPRODUCIBLE_SH
# shellcheck source=support/script_test.sh
source "$(dirname "$0")/support/script_test.sh" "$1" || exit 1

mkdir -p "$work/root/scripts" "$work/bin"
cp "$script" "$work/root/scripts/check-reproducible.sh"
cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
echo "cmake $*" >>"$FAKE_LOG"
case $1 in
  --list-presets=configure)
    printf 'Available configure presets:\n\n  "linux"   - Linux\n  "windows" - Windows\n' ;;
  --preset)
    mkdir -p "$4"
    echo "$2" >"$4/preset" ;;
  --build)
    [ "${FAKE_BUILD:-}" = slow ] && sleep 30
    mkdir -p "$2/packaging/stage/Modules" "$2/dist"
    echo dll >"$2/packaging/stage/Modules/Yawkeep.dll"
    echo zip >"$2/dist/Yawkeep.zip" ;;
esac
CMAKE
cat >"$work/bin/ninja" <<'NINJA'
#!/usr/bin/env bash
echo "ninja $*" >>"$FAKE_LOG"
[ "$(cat "$2/preset")" = windows ] && echo "yawkeep_package: phony"
echo "all: phony"
NINJA
chmod +x "$work/bin/cmake" "$work/bin/ninja"
root=$work/root
log=$work/log
export FAKE_LOG=$log PATH="$work/bin:$PATH"

# run [ARGUMENTS...]: the script, with a fresh log of the calls.
run() {
  : >"$log"
  "$root/scripts/check-reproducible.sh" "$@" >"$work/out" 2>&1
}

# left CASE: no tree of the check's is left in build/.
left() {
  [ -z "$(ls -A "$root/build" 2>/dev/null)" ] || fail "$1: left $(ls -A "$root/build")"
}

for case in "linux:the preset linux makes no package" \
  "nosuch:there is no configure preset 'nosuch'" ":there is no configure preset ''"; do
  preset=${case%%:*} message=${case#*:}
  run "$preset"
  status=$?
  [ "$status" -eq 2 ] || fail "'$preset': exited with $status: $(cat "$work/out")"
  grep -qF "check-reproducible: $message" "$work/out" || fail "'$preset': $(cat "$work/out")"
  ! grep -q -- "--build" "$log" || fail "'$preset' was built: $(cat "$log")"
  left "'$preset'"
done
run windows linux
[ $? -eq 2 ] && grep -qF "one preset at most" "$work/out" || fail "two presets: $(cat "$work/out")"

# The usage, on standard output, before anything else; a full device of its own (root alone can
# make one) as standard output makes it an error.
run --help
status=$?
[ "$status" -eq 0 ] && grep -q "^usage: check-reproducible.sh \[PRESET\]" "$work/out" ||
  fail "--help: exited with $status: $(cat "$work/out")"
[ ! -s "$log" ] || fail "--help went on: $(cat "$log")"
left "--help"
if [ "$(id -u)" -eq 0 ] && mknod "$work/full" c 1 7 2>/dev/null; then
  "$root/scripts/check-reproducible.sh" --help >"$work/full" 2>"$work/err"
  status=$?
  [ "$status" -eq 1 ] && grep -qF "check-reproducible: cannot write to standard output" "$work/err" ||
    fail "--help to a full device: exited with $status: $(cat "$work/err")"
fi

run windows
status=$?
[ "$status" -eq 0 ] && grep -qF "two builds from scratch gave the same bytes" "$work/out" ||
  fail "windows: exited with $status: $(cat "$work/out")"
[ "$(grep -c -- "--build" "$log")" -eq 2 ] || fail "windows was not built twice: $(cat "$log")"
left "a check that passed"

# Interrupted in its first build, once its first tree is there, as Ctrl+C stops the script and
# what it runs. The log of calls starts empty, so that the wait is for this run's build, not
# for the last run's.
: >"$log"
set -m
FAKE_BUILD=slow "$root/scripts/check-reproducible.sh" windows >"$work/out" 2>&1 &
check=$!
for _ in $(seq 100); do
  grep -q -- "--build" "$log" && break
  sleep 0.1
done
compgen -G "$root/build/reproducible-windows.*/a/preset" >/dev/null ||
  fail "the check made no tree before its build: $(cat "$log") $(cat "$work/out")"
kill -INT -- -"$check"
{
  timeout 20 tail --pid="$check" -s 0.1 -f /dev/null || kill -KILL -- -"$check"
  wait "$check"
  status=$?
  set +m
} 2>/dev/null
[ "$status" -eq 130 ] || fail "the interrupted check exited with $status: $(cat "$work/out")"
left "an interrupted check"

finish
