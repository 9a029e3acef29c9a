#!/usr/bin/env bash
# scripts/compare-recordings.sh compares every recording under the recordings' folder, its
# sub-folders too but for ground/ and orbit/, says how many, and fails when one differs or the
# rig fails on one in any other way, unless its difference is listed as known; it skips without
# recordings, gives its usage with --help, and refuses bad arguments, and a YAWKEEP_RECORDINGS
# that is no folder, with the status 2 before it runs anything. Run on a copy of the script in a
# scratch tree, beside a folder of small files in the recordings' place, with a stand-in rig that
# records the files it is given, differs on those named "differs" and fails with the status its
# name gives on those named "status-N".
# Usage: compare_recordings_test.sh COMPARE_RECORDINGS_SH
# shellcheck source=support/script_test.sh
source "$(dirname "$0")/support/script_test.sh" "$1"

root=$work/root
mkdir -p "$root/scripts" "$work/bin"
cp "$script" "$root/scripts/compare-recordings.sh"
cat >"$work/bin/fly" <<'FLY'
#!/usr/bin/env bash
echo "$2" >>"$FAKE_LOG"
case $2 in
  *differs*) exit 3 ;;
  *status-*) status=${2##*status-} && exit "${status%%-*}" ;;
esac
FLY
chmod +x "$work/bin/fly"
log=$work/log
export FAKE_LOG=$log
cd "$work" || exit 1

# compare [ARGUMENTS...]: the script from the scratch folder, its output in out and err, the
# rig's files in log; the status is the script's.
compare() {
  : >"$log"
  timeout 20 "$root/scripts/compare-recordings.sh" "$@" >out 2>err
}

# In the recordings' place beside the clone: files at the top, in folders and deeper, the two
# folders left out, and files that are no recordings.
recordings=$work/shared/realcore
mkdir -p "$recordings"/{deltaglider-cruise,atlantis-glide,deep/er,ground,orbit}
touch "$recordings"/{none-step0.02.csv,"with space.csv",README.md} \
  "$recordings"/deltaglider-cruise/rcs-step0.05.csv \
  "$recordings"/atlantis-glide/Atlantis-approach-none-step0.1.csv \
  "$recordings"/deep/er/rudder-only-step0.02.csv "$recordings"/deep/notes.txt \
  "$recordings"/ground/DG-S-ground-rcs-step0.02.csv "$recordings"/orbit/ShuttleA-orbit-none-step0.02.csv
expected="../shared/realcore/atlantis-glide/Atlantis-approach-none-step0.1.csv
../shared/realcore/deep/er/rudder-only-step0.02.csv
../shared/realcore/deltaglider-cruise/rcs-step0.05.csv
../shared/realcore/none-step0.02.csv
../shared/realcore/with space.csv"

# The program is named from where the script was started.
compare bin/fly
status=$?
[ "$status" -eq 0 ] || fail "every recording agreeing: exited with $status: $(cat err)"
[ "$(sort "$log")" = "$expected" ] || fail "compared: $(cat "$log")"
grep -qF "compare-recordings: compared 5 recordings in ../shared/realcore" out ||
  fail "the count of recordings compared: $(tail -n 1 out)"

# YAWKEEP_RECORDINGS names another folder, from where the script was started.
mkdir -p mine/ground
touch mine/one.csv mine/ground/two.csv
YAWKEEP_RECORDINGS=mine compare "$work/bin/fly"
status=$?
[ "$status" -eq 0 ] && [ "$(cat "$log")" = "$work/mine/one.csv" ] &&
  grep -qF "compared 1 recordings in $work/mine" out ||
  fail "YAWKEEP_RECORDINGS=mine: exited with $status, compared $(cat "$log"): $(tail -n 1 out)"

# A verdict that differs fails the comparison, which still goes through every recording.
touch "$recordings/deep/differs-step0.02.csv"
compare bin/fly
status=$?
[ "$status" -eq 1 ] || fail "a recording that differs: exited with $status"
[ "$(wc -l <"$log")" -eq 6 ] || fail "a recording that differs: compared $(cat "$log")"
grep -qF "compare-recordings: ../shared/realcore/deep/differs-step0.02.csv: yawkeep-fly exited with 3" err ||
  fail "the recording that differs is not named: $(cat err)"
grep -qF "compared 6 recordings in ../shared/realcore (ground/ and orbit/ left out), 1 with a different verdict or unread" out ||
  fail "a recording that differs: $(tail -n 1 out)"
rm "$recordings/deep/differs-step0.02.csv"

# Any other failure of the rig fails the comparison too: a recording it cannot read (2), a
# report it cannot write (1), a crash.
for status in 1 2 134; do
  touch "$recordings/deep/status-$status-step0.02.csv"
  compare bin/fly
  result=$?
  [ "$result" -eq 1 ] || fail "the rig exiting with $status: the comparison exited with $result"
  grep -qF "deep/status-$status-step0.02.csv: yawkeep-fly exited with $status" err ||
    fail "the rig exiting with $status is not named: $(cat err)"
  grep -qF "1 with a different verdict or unread" out || fail "the rig exiting with $status: $(tail -n 1 out)"
  rm "$recordings/deep/status-$status-step0.02.csv"
done

# A difference listed as known is printed with its figures and does not fail the run; a listed
# recording that agrees now, or that the rig cannot read, does.
known=$root/scripts/recordings-known-differences.txt
printf '# a comment\n\ndeep/differs-step0.02.csv\tsettles in 3 s; keeps swinging\n' >"$known"
touch "$recordings/deep/differs-step0.02.csv"
compare bin/fly
status=$?
[ "$status" -eq 0 ] || fail "a known difference: exited with $status: $(cat err)"
grep -qF "  deep/differs-step0.02.csv: settles in 3 s; keeps swinging" out ||
  fail "the known difference is not printed: $(cat out)"
grep -qF "0 with a different verdict or unread, 1 known to differ" out ||
  fail "a known difference: $(tail -n 1 out)"
rm "$recordings/deep/differs-step0.02.csv"
touch "$recordings/deep/agrees-step0.02.csv" "$recordings/deep/status-2-step0.02.csv"
printf 'deep/agrees-step0.02.csv\tsettles; swings\ndeep/status-2-step0.02.csv\tsettles; swings\n' >"$known"
compare bin/fly
status=$?
[ "$status" -eq 1 ] || fail "listed recordings that agree or are unread: exited with $status"
grep -qF "deep/agrees-step0.02.csv agrees now: take it off scripts/recordings-known-differences.txt" err ||
  fail "a listed recording that agrees is not named: $(cat err)"
grep -qF "deep/status-2-step0.02.csv: yawkeep-fly exited with 2" err ||
  fail "a listed recording that is unread is not named: $(cat err)"
grep -qF "2 with a different verdict or unread, 0 known to differ" out ||
  fail "listed recordings that agree or are unread: $(tail -n 1 out)"
rm "$known" "$recordings/deep/agrees-step0.02.csv" "$recordings/deep/status-2-step0.02.csv"

# The program by default is the clone's build of the rig.
compare
status=$?
[ "$status" -eq 1 ] && grep -qF "build/linux/tools/fly/yawkeep-fly is not built: run ./build.sh" err ||
  fail "the rig not built: exited with $status: $(cat err)"
mkdir -p "$root/build/linux/tools/fly"
cp bin/fly "$root/build/linux/tools/fly/yawkeep-fly"
compare
status=$?
[ "$status" -eq 0 ] && [ "$(wc -l <"$log")" -eq 5 ] || fail "the built rig: exited with $status: $(cat err)"

# No recordings, or only those left out: skipped, with nothing run.
# (skipped CASE: the script, with YAWKEEP_RECORDINGS as the caller set it, skips.)
skipped() {
  compare bin/fly
  local status=$?
  [ "$status" -eq 77 ] && [ ! -s "$log" ] && grep -qF "compare-recordings: no recordings in" out ||
    fail "$1: exited with $status, compared $(cat "$log"): $(cat out err)"
}
mkdir empty
YAWKEEP_RECORDINGS=empty skipped "an empty folder"
rm -rf "$recordings"/{deltaglider-cruise,atlantis-glide,deep,*.csv}
skipped "recordings in ground/ and orbit/ alone"

# Help, and refusals before anything runs.
compare --help
status=$?
[ "$status" -eq 0 ] && grep -q "^Usage: " out && [ ! -s "$log" ] ||
  fail "--help: exited with $status: $(cat out err)"
touch plain
mkdir folder
# refused MESSAGE ARGUMENTS...: the status 2, the message on the error stream, nothing run.
refused() {
  local message=$1
  shift
  compare "$@"
  local status=$?
  [ "$status" -eq 2 ] || fail "$*: exited with $status"
  grep -qF -- "compare-recordings: $message" err || fail "$*: no '$message' in: $(cat err)"
  [ ! -s "$log" ] || fail "$*: ran the rig on $(cat "$log")"
  [ ! -s out ] || fail "$*: printed $(head -c 200 out)"
}
refused "folder is not an executable file" folder
refused "plain is not an executable file" plain
refused "missing is not an executable file" missing
refused "unknown option: --bogus" --bogus
refused "unknown option: -h" -h
refused "--help takes nothing after it" --help bin/fly
refused "one program at most, not 2: bin/fly bin/fly" bin/fly bin/fly
# A folder that was named and is not there is refused, not skipped.
YAWKEEP_RECORDINGS=$work/missing refused "YAWKEEP_RECORDINGS=$work/missing is not a folder" bin/fly
YAWKEEP_RECORDINGS=plain refused "YAWKEEP_RECORDINGS=plain is not a folder" bin/fly

finish
