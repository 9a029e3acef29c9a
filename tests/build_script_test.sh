#!/usr/bin/env bash
# ./build.sh prints its usage with --help and refuses any other argument with the status 2
# before it runs anything; it builds both Windows builds and the Linux one, in that order; and a
# second ./build.sh in the same checkout is refused with the status 2 at once, without waiting
# for the lock, while the first runs (the two would lay out the same package stage folders at
# once), but not after the first has ended, however it ended, nor because of a program that the
# first left running. Run on a copy of the script in a scratch tree, with stand-ins of
# install-deps.sh and of cmake that record their calls (FAKE_HOLD: cmake's first build waits
# until the file $FAKE_HOLD is gone; FAKE_DAEMON: cmake leaves a program running, as a build may
# leave a Wine server). A refusal that should not have come names what holds the lock.
# Usage: build_script_test.sh BUILD_SH CHECKOUT_LOCK_SH
# shellcheck source=support/script_test.sh
source "$(dirname "$0")/support/script_test.sh" "$1" || exit 1

root=$work/root
mkdir -p "$root/scripts" "$work/bin"
cp "$script" "$root/build.sh"
cp "$2" "$root/scripts/checkout_lock.sh"
cat >"$root/scripts/install-deps.sh" <<'DEPS'
#!/usr/bin/env bash
echo "$FAKE_RUN: install-deps.sh" >>"$FAKE_LOG"
DEPS
cat >"$work/bin/cmake" <<'CMAKE'
#!/usr/bin/env bash
echo "$FAKE_RUN: cmake $*" >>"$FAKE_LOG"
if [ -n "${FAKE_DAEMON:-}" ]; then
  sleep 60 >/dev/null 2>&1 &
  echo $! >>"$FAKE_DAEMON"
fi
if [ "$1 $2 $3" = "--build --preset windows" ] && [ -n "${FAKE_HOLD:-}" ]; then
  for _ in $(seq 1200); do
    [ -e "$FAKE_HOLD" ] || exit 0
    sleep 0.1
  done
  echo "$FAKE_RUN: cmake held for two minutes, longer than the test holds it" >>"$FAKE_LOG"
  exit 1
fi
CMAKE
chmod +x "$work/bin/cmake" "$root/scripts/install-deps.sh" "$root/build.sh"
log=$work/log
export FAKE_LOG=$log PATH="$work/bin:$PATH"
daemons=$work/daemons
# The programs that the stand-in cmake left running go with the test.
trap '[ -s "$daemons" ] && xargs kill 2>/dev/null <"$daemons"; rm -rf "$work"' EXIT

# build NAME [ARGUMENTS...]: the script, run from elsewhere, its calls marked NAME in the log
# and its output in $work/NAME.out.
build() {
  local name=$1
  shift
  (cd "$work" && FAKE_RUN=$name "$root/build.sh" "$@") >"$work/$name.out" 2>&1
}

# reached NAME JOB: waits until the run NAME, the job JOB, has reached its build of windows, or
# stops the test when it ended first or took two minutes.
reached() {
  for _ in $(seq 1200); do
    grep -qF "$1: cmake --build --preset windows" "$log" && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  fail "the build $1 did not reach its build of windows: $(cat "$work/$1.out") $(holders)"
  finish
}

# holders: the processes that hold the checkout's lock open, for a refusal that should not have
# come.
holders() {
  local lock fd process
  lock=$(realpath "$root/build/checkout.lock")
  for fd in /proc/[0-9]*/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$lock" ] || continue
    process=${fd#/proc/}
    process=${process%%/*}
    echo "(the lock is held by process $process: $(tr '\0' ' ' <"/proc/$process/cmdline" 2>/dev/null))"
  done
}

# waited_for_lock PID: whether the process PID, until it ends, or one of its own, waits for the
# checkout's lock (a waiter shows in /proc/locks with "->") where it should be refused at once.
waited_for_lock() {
  local id
  id=$(stat -c '%Hd %Ld %i' "$root/build/checkout.lock" | {
    read -r major minor inode
    printf '%02x:%02x:%s' "$major" "$minor" "$inode"
  })
  while kill -0 "$1" 2>/dev/null; do
    grep -qE "^[0-9]+: -> FLOCK +[A-Z]+ +[A-Z]+ +[0-9]+ $id " /proc/locks && return 0
  done
  return 1
}

# calls NAME: the calls that the run NAME made.
calls() {
  sed -n "s/^$1: //p" "$log"
}

readonly all_calls="install-deps.sh
cmake --preset windows
cmake --build --preset windows
cmake --preset windows-x64
cmake --build --preset windows-x64
cmake --preset linux
cmake --build --preset linux"

build help --help
status=$?
[ "$status" -eq 0 ] && grep -q "^usage: ./build.sh" "$work/help.out" ||
  fail "--help: exited with $status: $(cat "$work/help.out")"
[ ! -s "$log" ] && [ ! -e "$root/build" ] || fail "--help went on: $(cat "$log")"

for arguments in "-j4" "--help --help" "windows" "--"; do
  # shellcheck disable=SC2086
  build refused $arguments
  status=$?
  [ "$status" -eq 2 ] && grep -qF "build.sh: it takes no arguments, not '$arguments'" "$work/refused.out" ||
    fail "'$arguments': exited with $status: $(cat "$work/refused.out")"
  [ ! -s "$log" ] && [ ! -e "$root/build" ] || fail "'$arguments' went on: $(cat "$log")"
done

build plain
status=$?
[ "$status" -eq 0 ] || fail "a build exited with $status: $(cat "$work/plain.out")"
[ "$(calls plain)" = "$all_calls" ] || fail "a build made other calls: $(calls plain)"

# A second build while the first waits in its first build of windows.
touch "$work/hold"
FAKE_HOLD=$work/hold build first &
first=$!
reached first "$first"
build second &
second=$!
! waited_for_lock "$second" || fail "a second build while the first ran waited for the lock"
wait "$second"
status=$?
[ "$status" -eq 2 ] && grep -qF "build.sh: another ./build.sh or ./test.sh is running in this checkout" "$work/second.out" ||
  fail "a second build while the first ran: exited with $status: $(cat "$work/second.out")"
[ -z "$(calls second)" ] || fail "the second build ran: $(calls second)"
rm "$work/hold"
wait "$first"
status=$?
[ "$status" -eq 0 ] && [ "$(calls first)" = "$all_calls" ] ||
  fail "the first build, with a second refused: exited with $status: $(calls first)"

# A build that left programs running, and one killed outright: the next build runs all the same.
FAKE_DAEMON=$daemons build leaving
[ "$(calls leaving)" = "$all_calls" ] || fail "the build that left programs: $(calls leaving)"
build after-leaving
status=$?
[ "$status" -eq 0 ] || fail "after a build that left programs running: exited with $status: $(cat "$work/after-leaving.out") $(holders)"
touch "$work/hold"
set -m
FAKE_HOLD=$work/hold build killed &
killed=$!
set +m
reached killed "$killed"
{
  kill -KILL -- -"$killed"
  wait "$killed"
} 2>/dev/null
# The wait is for the job's first process alone: the script's own go some time after it.
for _ in $(seq 1200); do
  kill -0 -- -"$killed" 2>/dev/null || break
  sleep 0.1
done
! kill -0 -- -"$killed" 2>/dev/null || fail "the killed build's processes did not end in two minutes"
build after-killed
status=$?
[ "$status" -eq 0 ] && [ "$(calls after-killed)" = "$all_calls" ] ||
  fail "after a build that was killed: exited with $status: $(cat "$work/after-killed.out") $(holders)"

finish
