#!/usr/bin/env bash
# The flight rig's command line: values that are not decimal numbers in range, an option given
# twice, a step longer than the flight, file names that cannot be written, two outputs that are
# one file and a temporary directory that cannot take the scratch directory are refused, with the
# status 2, before anything is flown and with every file as it was; --compare gives a
# recording's figures and the status 3 where its verdict differs from the rig's, flies a
# condition given in place of the recording's, and refuses a recording of no vessel it flies or
# without the kick; "-" is standard
# output, a failed write to it fails the run, memory does not grow with the flight's length, an
# interrupted run leaves no scratch directory and no output file but the old ones behind, a
# killed one no output file made at its start, and two runs that write one file at once leave it
# whole.
# Usage: command_line_test.sh YAWKEEP_FLY
set -uo pipefail
fly=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs the rig with the given arguments, its output in out and err, at most 20 s.
run() {
  timeout 20 "$fly" "$@" >out 2>err
}

# The test's own special files, never the machine's: a FIFO that a reader drains, and as root a
# full device (the node of /dev/full) made here.
mkfifo sink.fifo
full_device=
if [ "$(id -u)" -eq 0 ] && mknod full-device c 1 7 2>/dev/null; then
  full_device=full-device
fi
# Drains sink.fifo in the background until every writer has closed it, or for 60 s at most
# where no writer ever opens it.
drain() {
  timeout 60 cat sink.fifo >/dev/null &
}

# refused "MESSAGE" ARGUMENTS...: the exit status 2 and the message on the error stream.
refused() {
  local message=$1
  shift
  run "$@"
  local status=$?
  [ "$status" -eq 2 ] || fail "$* exited with $status"
  grep -qF -- "$message" err || fail "$*: no '$message' in: $(cat err)"
}

# refuses "MESSAGE" ARGUMENTS...: refused, with nothing on standard output.
refuses() {
  refused "$@"
  shift
  [ ! -s out ] || fail "$*: printed $(head -c 200 out)"
}

# Help is no refusal. It gives no vessel's default as every vessel's: the condition and the
# time flown are each vessel's own.
run --help
[ $? -eq 0 ] && grep -q "^Usage: " out || fail "--help did not print its usage and exit with 0"
! grep -E "=(37800|570|60)\b" out || fail "--help gives one vessel's default for all"
# CLI11's own refusals: an unknown option, a missing value, an argument that is no option.
refuses "The following argument was not expected: --bogus" --bogus
refuses "--step: 1 required NUMBER" --step
refuses "The following argument was not expected: extra" extra

refuses "--step: 'nan' is not a number: give a number from 0.0001 to 10" --step nan
refuses "--time: 'nan' is not a number: give a number from 1 to 3600" --time nan
refuses "--slip: 'nan' is not a number: give a number from -1 to 1" --slip nan
refuses "--frequency: 'nan' is not a number: give a number from 0.01 to 100" --frequency nan
refuses "--damping: 'nan' is not a number: give a number from 0 to 10" --damping nan
refuses "--thruster-gain: 'nan' is not a number: give a number from 0 to 100" --thruster-gain nan
refuses "--rudder-gain: 'inf' is not a number: give a number from 0 to 100" --rudder-gain inf
# Numbers are decimal: strtod would read these as 0.0625 and 16.
refuses "--step: '0x0.1p0' is not a number: give a number from 0.0001 to 10" --step 0x0.1p0
refuses "--time: '0x10' is not a number: give a number from 1 to 3600" --time 0x10
refuses "--thruster-gain: 1e308 is out of range: give a number from 0 to 100" --thruster-gain 1e308
refuses "--step: -1 is out of range: give a number from 0.0001 to 10" --step -1
refuses "--step: 0 is out of range: give a number from 0.0001 to 10" --step 0
refuses "--time: '60s' is not a number: give a number from 1 to 3600" --time 60s
refuses "--slip: '1,5' is not a number: give a number from -1 to 1" --slip 1,5
refuses "--damping: 'abc' is not a number: give a number from 0 to 10" --damping abc
refuses "--svg: give a file name, or - for standard output" --svg ''
refuses "--csv: give a file name, or - for standard output" --csv ''
refuses "--svg and --csv cannot both go to standard output" --svg - --csv -
# A step longer than the flight would fly a step and plot nothing; one as long is a flight.
refuses "--step: a step of 9 s is longer than the flight, --time 1" --time 1 --step 9
# From 10 s a step outlasts the real vessels' swings, far past the steps they are fitted at.
refuses "--step: a step of 10 s or more outlasts several swings of the real vessels" --step 10
refuses "--step: a step of 1.5 s is longer than the flight, --time 1" --time 1 --step 1.5
# The vessels' own options, the rudder's delay and the recording to compare with.
refuses "--rudder-delay: 11 is out of range: give a number from 0 to 10" --rudder-delay 11
refuses "--dynamic-pressure: only the real vessels fly through air" --dynamic-pressure 0
refuses "--airspeed: only the real vessels fly through air" --airspeed 100
refuses "--airspeed: 0 is out of range: give a number from 1 to 10000" --vessel atlantis --airspeed 0
refuses "--slip: the model vessel's, not the DeltaGlider's" --vessel deltaglider --slip 0.2
refuses "--frequency: the model vessel's, not Atlantis's" --vessel atlantis --frequency 2
refuses "--compare: File does not exist: missing.csv" --compare missing.csv
echo "time,slip" >not-a-recording.csv
refuses "yawkeep-fly: not-a-recording.csv is no recording" --compare not-a-recording.csv
refuses "--step: --compare flies the recording's steps" --compare not-a-recording.csv --step 0.1
refuses "--vessel: --compare flies the DeltaGlider or Atlantis" --vessel model --compare not-a-recording.csv
# A recorded flight gives its vessel and its condition: neither may be given beside it.
refuses "--flight: deltaglider-landing not in {deltaglider-cruise,deltaglider-slow,atlantis-glide}" \
  --flight deltaglider-landing
for option in "--vessel deltaglider" "--dynamic-pressure 1000" "--airspeed 100" \
  "--compare not-a-recording.csv"; do
  refuses "${option%% *}: --flight gives the vessel and the condition of its recorded flight" \
    --flight deltaglider-slow $option
done
refuses "--slip: the model vessel's, not the DeltaGlider's" --flight deltaglider-cruise --slip 0.2
# A file without line ends is refused once a line is longer than any row, not read whole.
refuses "yawkeep-fly: /dev/zero, line 1: longer than any row can be" --compare /dev/zero
# An option given twice is refused alike, a flag too, with nothing written: the second value
# would override the first.
for option in --sweep "--step 0.1" "--time 2" "--slip 0.1" "--frequency 1" "--damping 0.1" \
  "--thruster-gain 1" "--rudder-gain 1" "--rudder-delay 1" "--dynamic-pressure 1000" \
  "--airspeed 100" "--flight atlantis-glide" \
  "--vessel model" "--svg twice.svg" "--csv twice.csv" "--compare not-a-recording.csv"; do
  refuses "${option%% *}: given twice: give each option once" $option $option
done
[ ! -e twice.svg ] && [ ! -e twice.csv ] || fail "an option given twice wrote its file"
run --help --help
[ $? -eq 0 ] && grep -q "^Usage: " out || fail "--help twice did not print its usage and exit with 0"
# Recordings of the rig's own, in the recordings' columns and schedule: rudder only at 0.02 s,
# the yaw rate kicked by 3°/s in the step from 4 s on (whose row reads 4.02 s), the slip 0
# before the kick, its peak of -2.5° a second after it, then by SHAPE: swings, ±1°
# to the end; burst, ±0.5° from 20 s to 21 s after the kick, the first second of the last 20 s,
# then 0; settles, ±1° to 19.9 s after the kick, then ±0.01°. Each is in a folder of its own,
# of the DeltaGlider's name, and named for its mode and step.
# (recording SHAPE: writes SHAPE/deltaglider-cruise/rudder-only-step0.02.csv.)
recording() {
  mkdir -p "$1/deltaglider-cruise"
  awk -v shape="$1" 'BEGIN {
    print "simt,simdt,slip_deg,yaw_rate_dps,rudder,group5,group6"
    for (i = 0; i < 2200; i++) {
      square = int(i / 25) % 2 ? -1 : 1
      slip = 0
      if (i == 250) slip = -2.5
      else if (shape == "swings" && i > 250) slip = square
      else if (shape == "burst" && i >= 1200 && i < 1250) slip = 0.5 * square
      else if (shape == "settles" && i > 250) slip = i < 1195 ? square : (i % 2 ? 0.01 : -0.01)
      printf "%.2f,0.02,%.4f,%d,%.1f,0,0\n", i * 0.02, slip, (i > 200 ? 3 : 0), (i >= 200 ? 0.1 : 0)
    }
  }' >"$1/deltaglider-cruise/rudder-only-step0.02.csv"
}
# compared SHAPE STATUS PEAK SETTLE SWING LINE SHARE: --compare exits with STATUS and gives the
# recording's figures, as the recordings judge them, and the mode line replayed on its slip: it
# says swinging from LINE s after the kick, in SHARE of the last 20 s. The DeltaGlider in rudder
# only at 0.02 s settles, in the rig and in the simulator's core, so a recording that swings by a
# degree differs (3). The line says swinging from the sixth reversal, 7.5 s (3.5 s after the
# kick), and in settles to 3 s after the last, at 23.9 s: 146 of the last 1000 steps.
compared() {
  local shape=$1 expected=$2 peak=$3 settle=$4 swing=$5 line=$6 share=$7 file
  recording "$shape"
  file=$shape/deltaglider-cruise/rudder-only-step0.02.csv
  run --compare "$file"
  local status=$?
  [ "$status" -eq "$expected" ] || fail "--compare $shape: exited with $status, not $expected: $(cat err)"
  grep -qF "| peak slip (°) | $peak |" out || fail "--compare $shape: no peak of $peak: $(cat out)"
  grep -qF "| below 0.1° for good after the kick (s) | $settle |" out ||
    fail "--compare $shape: no settling time of $settle: $(cat out)"
  grep -qF "| swing over the last 20 s (° peak to peak) | $swing |" out ||
    fail "--compare $shape: no swing of $swing: $(cat out)"
  grep -qF "| the line says swinging after the kick, from (s) | $line |" out ||
    fail "--compare $shape: the line not from $line: $(cat out)"
  grep -qF "| the line says swinging over the last 20 s (share of the steps) | $share |" out ||
    fail "--compare $shape: the line not in $share of the last 20 s: $(cat out)"
}
compared swings 3 -2.50 - 2.00 3.50 "100 %"
# A flight that keeps swinging has no settling time, though its slip stays below 0.1° from 21 s.
compared burst 3 -2.50 - 1.00 never "0 %"
compared settles 0 -2.50 19.9 0.0200 3.50 "14.6 %"
# The rig flies no vessel of a folder such as orbit/ or ground/ unless it is given one, nor a
# recording without the kick: it says so and flies nothing, with the status 2, and still
# replays the mode line on the recording's slip.
replays_alone() {
  refused "$@"
  shift
  grep -qF "the rig flies nothing beside it" out && grep -qF "| figure | recording |" out &&
    grep -qF "| the line says swinging after the kick, from (s) | 3.50 |" out &&
    ! grep -qF "| peak slip" out || fail "$*: not the line's replay alone: $(cat out)"
}
mkdir -p orbit unkicked/deltaglider-cruise
sed '1s/$/,dynp_pa/; 2,$s/$/,30000/' settles/deltaglider-cruise/rudder-only-step0.02.csv \
  >orbit/rudder-only-step0.02.csv
replays_alone "orbit/rudder-only-step0.02.csv: the rig has no vessel for this recording" \
  --compare orbit/rudder-only-step0.02.csv
run --compare orbit/rudder-only-step0.02.csv --vessel deltaglider
[ $? -eq 0 ] && grep -qF "| verdict | settles in 19.9 s |" out ||
  fail "--compare orbit/... --vessel deltaglider was not flown: $(cat err)"
awk -F, -v OFS=, 'NR > 1 { $4 = 0 } 1' settles/deltaglider-cruise/rudder-only-step0.02.csv \
  >unkicked/deltaglider-cruise/rudder-only-step0.02.csv
replays_alone "no kick in this recording: its yaw rate does not rise in the first step from 4 s" \
  --compare unkicked/deltaglider-cruise/rudder-only-step0.02.csv
# A condition given with --compare is flown through the recording's flight, in place of its
# rows': the rig's figures are those of its own flight at that condition, and without one those
# of its flight at the rows' condition, here 20000 Pa and 300 m/s throughout.
# (rig_figures FILE KIND: the rig's peak, settling time, swing and verdict, from the comparison's
# rig column, or from the rudder-only row of the table of its flights.)
rig_figures() {
  if [ "$2" = compared ]; then
    awk -F' [|] ' '/^[|] (peak slip|below 0.1|swing over|verdict)/ { sub(/ [|]$/, "", $3); print $3 }' "$1"
  else
    awk -F' [|] ' '$1 == "| rudder only" { print $2; print $3; print $4; print $5 }' "$1"
  fi
}
mkdir -p condition/deltaglider-cruise
sed '1s/$/,dynp_pa,airspeed_mps/; 2,$s/$/,20000,300/' swings/deltaglider-cruise/rudder-only-step0.02.csv \
  >condition/deltaglider-cruise/rudder-only-step0.02.csv
for given in "" "--dynamic-pressure 5000" "--dynamic-pressure 5000 --airspeed 150"; do
  run --compare condition/deltaglider-cruise/rudder-only-step0.02.csv $given
  mv out compared.txt
  if [ -z "$given" ]; then
    grep -qF "at the condition of each row of the recording" compared.txt ||
      fail "--compare without a condition: $(head -n 2 compared.txt)"
    run --vessel deltaglider --step 0.02 --dynamic-pressure 20000 --airspeed 300
  else
    grep -qF "DeltaGlider at 5000 Pa and" compared.txt ||
      fail "--compare $given: $(head -n 2 compared.txt)"
    run --vessel deltaglider --step 0.02 $given
  fi
  rig_figures out flown >flown.txt
  rig_figures compared.txt compared >rig.txt
  [ "$(wc -l <rig.txt)" -eq 4 ] && cmp -s flown.txt rig.txt ||
    fail "--compare $given: the rig's figures $(tr '\n' ';' <rig.txt) where its flight gives $(tr '\n' ';' <flown.txt)"
done
run --time 1 --step 1
[ $? -eq 0 ] && grep -q "^| RCS |" out || fail "a step as long as the flight was refused: $(cat err)"
# A figure has three significant digits however small it is, in both tables.
run --slip 1e-300 --time 2 --sweep
[ $? -eq 0 ] && grep -q "^| RCS |" out || fail "--slip 1e-300 was not flown: $(cat err)"
! grep -E "[0-9]{12}" out || fail "--slip 1e-300 printed figures of a dozen digits and more"
# A recorded flight flies through its condition, not the vessel's constant one, its step and
# rudder as given; its sweep ends in the limit of each mode.
run --flight deltaglider-slow --step 0.05 --rudder-delay 2 --sweep
[ $? -eq 0 ] || fail "--flight deltaglider-slow was not flown: $(cat err)"
grep -q "^DeltaGlider through the condition of its recorded flight deltaglider-slow: .*16.6 s flown from the kick in steps of 0.05 s.*the rudder's delay 2 s" out ||
  fail "--flight deltaglider-slow did not fly its own condition, time, step and rudder: $(head -n 1 out)"
grep -q "^| mode | settles with steps up to | at 1×, from |" out && tail -n 1 out | grep -q "^| rudder and RCS | " ||
  fail "--flight deltaglider-slow --sweep did not end in the limits of each mode: $(tail -n 3 out)"
"$fly" --vessel deltaglider --step 0.05 --rudder-delay 2 >vessel-out || fail "--vessel deltaglider was not flown"
[ "$(grep '^| RCS |' out | head -n 1)" != "$(grep '^| RCS |' vessel-out)" ] ||
  fail "--flight deltaglider-slow flew as --vessel deltaglider does"
# Files are opened before the flights: a bad path fails before any table.
refuses "yawkeep-fly: cannot write missing/rows.csv: No such file or directory" --csv missing/rows.csv
# A file that is there keeps its bytes when the other one fails, and one that is not is not made.
refuses "yawkeep-fly: cannot write missing/plot.svg: No such file or directory" --svg missing/plot.svg --csv rows.csv
[ ! -e rows.csv ] || fail "rows.csv was made although the plot could not be written"
echo "the pilot's rows" >rows.csv
refuses "yawkeep-fly: cannot write missing/plot.svg: No such file or directory" --svg missing/plot.svg --csv rows.csv
[ "$(cat rows.csv)" = "the pilot's rows" ] || fail "rows.csv lost its bytes: $(head -c 200 rows.csv)"
refuses "yawkeep-fly: cannot write missing/rows.csv: No such file or directory" --svg rows.csv --csv missing/rows.csv
[ "$(cat rows.csv)" = "the pilot's rows" ] || fail "rows.csv lost its bytes to the plot"
# A longer file written anew holds the new text alone.
head -c 100000 /dev/zero >plot.svg
run --svg plot.svg --time 2
[ $? -eq 0 ] && head -n 1 plot.svg | grep -q "^<?xml" && [ "$(tr -dc '\000' <plot.svg | wc -c)" -eq 0 ] ||
  fail "plot.svg was not written afresh over a longer file"
# A full disk is met only once the rows are written, after the flights: it fails the run with
# its reason and the status 1.
if [ -n "$full_device" ]; then
  run --csv "$full_device" --time 2
  [ $? -eq 1 ] && grep -qF "yawkeep-fly: cannot write $full_device: No space left on device" err &&
    [ -c "$full_device" ] || fail "--csv $full_device: $(cat err)"
fi

# So is standard output that cannot take the tables or a file sent there, named as such.
if [ -w /dev/full ]; then
  for arguments in "--time 2" "--time 2 --sweep" "--time 2 --svg -" "--time 2 --csv -"; do
    timeout 60 "$fly" $arguments >/dev/full 2>err
    status=$?
    [ "$status" -eq 1 ] && grep -qF "yawkeep-fly: cannot write standard output: No space left on device" err ||
      fail "$arguments >/dev/full: exited with $status: $(cat err)"
  done
fi

# unchanged FILE BYTES CASE: FILE holds BYTES still.
unchanged() {
  [ "$(cat "$1")" = "$2" ] || fail "$3: $1 lost its bytes: $(head -c 200 "$1")"
}

# Two outputs that are one file would write the plot into the middle of the rows: refused
# under each name that the file has, whether it is there or not, with nothing written.
rm -f rows.csv
mkdir same
echo "kept" >same/rows.csv
ln same/rows.csv same/hard.csv
ln -s rows.csv same/soft.csv
ln -s ../same/rows.csv same/up.csv
for names in "same/rows.csv same/rows.csv" "same/rows.csv ./same/rows.csv" \
  "same/rows.csv same/hard.csv" "same/soft.csv same/rows.csv" "same/up.csv same/hard.csv" \
  "same/../same/rows.csv $work/same/rows.csv"; do
  set -- $names
  refuses "yawkeep-fly: --svg $1 and --csv $2 are the same file" --svg "$1" --csv "$2"
  unchanged same/rows.csv "kept" "--svg $1 --csv $2"
done
refuses "yawkeep-fly: --svg new.txt and --csv ./new.txt are the same file" --svg new.txt --csv ./new.txt
[ ! -e new.txt ] || fail "new.txt was made although its run was refused"
ln -s fresh.txt dangling.txt
refuses "yawkeep-fly: --svg dangling.txt and --csv fresh.txt are the same file" --svg dangling.txt --csv fresh.txt
[ ! -e fresh.txt ] || fail "fresh.txt was made through a link although its run was refused"
rm dangling.txt
# Standard output is a file too when it is redirected to one, whether a "-" or the tables go
# there.
echo "kept" >tables.txt
timeout 20 "$fly" --svg - --csv tables.txt >>tables.txt 2>err
[ $? -eq 2 ] && grep -qF "yawkeep-fly: --svg - (standard output) and --csv tables.txt are the same file" err ||
  fail "--svg - --csv tables.txt >>tables.txt: $(cat err)"
unchanged tables.txt "kept" "--svg - --csv tables.txt >>tables.txt"
timeout 20 "$fly" --csv tables.txt >>tables.txt 2>err
[ $? -eq 2 ] && grep -qF "yawkeep-fly: --csv tables.txt and the tables on standard output are the same file" err ||
  fail "--csv tables.txt >>tables.txt: $(cat err)"
unchanged tables.txt "kept" "--csv tables.txt >>tables.txt"
# Standard output and standard error sent to one file share their place in it: the rows, then
# the tables.
timeout 20 "$fly" --csv - --time 2 >both.txt 2>&1
[ $? -eq 0 ] && head -n 1 both.txt | grep -q "^mode," && grep -q "^| RCS |" both.txt ||
  fail "--csv - >both.txt 2>&1: $(head -c 200 both.txt)"
# Devices and FIFOs are no files that the two could spoil: both go into one FIFO, which stays
# what it was.
drain
run --svg sink.fifo --csv sink.fifo --time 2
[ $? -eq 0 ] && [ -p sink.fifo ] || fail "--svg sink.fifo --csv sink.fifo was refused: $(cat err)"
wait
run --svg - --csv rows.csv --time 2
[ $? -eq 0 ] && head -n 1 rows.csv | grep -q "^mode," || fail "--svg - --csv rows.csv: $(cat err)"

# A temporary directory that cannot take the flights' scratch directory is refused before any
# file is touched: the output that was there keeps its bytes, the one that was not is not made.
# (kind DIRECTORY: missing, a plain file, or one that cannot be written.)
tmp_refused() {
  local kind=$1 tmpdir=$2 reason=$3
  shift 3
  echo "the pilot's rows" >old.csv
  rm -f fresh.svg
  TMPDIR=$tmpdir timeout 20 "$@" "$fly" --csv old.csv --svg fresh.svg >out 2>err
  local status=$?
  [ "$status" -eq 2 ] || fail "TMPDIR $kind: exited with $status: $(cat err)"
  grep -qF "yawkeep-fly: cannot make a scratch directory for the flights in $tmpdir (TMPDIR): $reason" err ||
    fail "TMPDIR $kind: $(cat err)"
  unchanged old.csv "the pilot's rows" "TMPDIR $kind"
  [ ! -e fresh.svg ] || fail "TMPDIR $kind: fresh.svg was made"
}
tmp_refused missing "$work/nonexistent" "No such file or directory"
# An empty TMPDIR counts as unset, as POSIX tools take it: the next variable names the folder.
TMPDIR= TMP=$work/nonexistent timeout 20 "$fly" --csv old.csv --svg fresh.svg >out 2>err
[ $? -eq 2 ] && grep -qF "yawkeep-fly: cannot make a scratch directory for the flights in $work/nonexistent (TMP)" err ||
  fail "an empty TMPDIR before TMP: $(cat err)"
mkdir other-tmp
TMPDIR= TMP=$work/other-tmp timeout 20 "$fly" --time 2 >out 2>err
[ $? -eq 0 ] && grep -q "^| RCS |" out && [ -z "$(ls -A other-tmp)" ] || fail "an empty TMPDIR: $(cat err)"
touch plain
tmp_refused "a plain file" "$work/plain" "Not a directory"
mkdir read-only
chmod 555 read-only
if [ "$(id -u)" -ne 0 ]; then
  tmp_refused "read-only" "$work/read-only" "Permission denied"
elif command -v setpriv >/dev/null; then
  # root writes where it likes: the rig runs as nobody, in a directory that nobody may write.
  chmod 755 "$work"
  chmod 777 .
  touch old.csv && chmod 666 old.csv
  tmp_refused "read-only" "$work/read-only" "Permission denied" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups
  chmod 700 "$work"
fi

# "-" sends the rows to standard output, and the tables to the error stream.
run --csv - --time 2
[ $? -eq 0 ] || fail "--csv - failed: $(cat err)"
[ "$(head -n 1 out)" = "mode,time_s,slip_rad,group5,group6,rudder,rudder_position" ] || fail "--csv -: $(head -n 1 out)"
[ "$(wc -l <out)" -eq $((1 + 4 * 120)) ] || fail "--csv -: $(wc -l <out) lines"
grep -q "^| RCS |" err || fail "--csv -: no table on the error stream"
[ ! -e ./- ] || fail "--csv - wrote a file named -"
run --svg - --time 2
[ $? -eq 0 ] && head -n 1 out | grep -q "^<?xml" || fail "--svg - wrote no plot to standard output"

# Memory stays the same however long the flight: the peak of a flight of a million steps (with
# both outputs) is within a few megabytes of that of a flight of a hundred times fewer. A rig
# that kept every sample peaked some 120 MB higher.
peak_kib() {
  drain
  python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$fly" --step 0.001 "$@" \
    --svg sink.fifo --csv sink.fifo
  wait
}
short=$(peak_kib --time 2.5) && long=$(peak_kib --time 250) || fail "a flight for the memory bound failed"
[ $((${long:-0} - ${short:-0})) -lt 8192 ] ||
  fail "a flight of a million steps peaked at $long KiB, one of ten thousand at $short KiB"

# An interrupted flight takes its scratch directory with it, and leaves every output as it was:
# the old file with its bytes, no new one, and nothing half written beside them, whether Ctrl+C
# or Ctrl+\ stopped it. So does one whose reader of standard output goes away. Job control keeps
# the terminal's signals from being ignored in the background job, as they are not in a
# terminal's foreground; no core file is dumped for SIGQUIT.
mkdir tmp interrupted
echo "the pilot's plot" >interrupted/keep.svg
# interrupted SIGNAL STATUS: a flight stopped by the signal exits with the status.
interrupted() {
  local signal=$1 expected=$2 flight status
  set -m
  (ulimit -c 0 && TMPDIR=$work/tmp exec "$fly" --step 0.0001 --time 3600 \
    --svg interrupted/keep.svg --csv interrupted/new.csv) >/dev/null 2>&1 &
  flight=$!
  # Interrupted once the rows beside their file are there; killed if the interruption did not
  # end it.
  for _ in $(seq 100); do
    [ -n "$(find interrupted -name '.new.csv.*' -size +0)" ] && break
    sleep 0.1
  done
  [ -n "$(find interrupted -name '.new.csv.*' -size +0)" ] ||
    fail "SIG$signal: the flight wrote no rows beside new.csv"
  kill -"$signal" "$flight"
  # A watchdog in a subshell of this script could run its EXIT trap, and remove the work
  # directory, when it is stopped before it has reset its traps: tail waits for the flight here.
  # Job control's notice of the flight's end goes nowhere.
  {
    timeout 20 tail --pid="$flight" -s 0.1 -f /dev/null || kill -KILL "$flight"
    wait "$flight"
    status=$?
    set +m
  } 2>/dev/null
  [ "$status" -eq "$expected" ] || fail "the flight stopped by SIG$signal exited with $status"
  [ -z "$(ls -A tmp)" ] || fail "the flight stopped by SIG$signal left $(ls -A tmp)"
  [ "$(ls -A interrupted)" = keep.svg ] ||
    fail "the flight stopped by SIG$signal left $(ls -A interrupted)"
  unchanged interrupted/keep.svg "the pilot's plot" "the flight stopped by SIG$signal"
  rm -rf tmp/* interrupted/.new.csv.*
}
interrupted INT 130
interrupted QUIT 131

# A kill, which no handler sees, leaves the files being written beside the outputs, and no more:
# no empty output under its name, made when the run started, and nothing in TMPDIR.
mkdir killed
TMPDIR=$work/tmp "$fly" --step 0.0001 --time 3600 --svg killed/big.svg --csv killed/big.csv \
  >/dev/null 2>&1 &
flight=$!
for _ in $(seq 100); do
  [ -n "$(find killed -name '.big.csv.*' -size +0)" ] && break
  sleep 0.1
done
[ -n "$(find killed -name '.big.csv.*' -size +0)" ] || fail "the flight to kill wrote no rows"
kill -KILL "$flight"
wait "$flight" 2>/dev/null
left=$(ls -A killed | grep -v -x -e '\.big\.csv\.......' -e '\.big\.svg\.......')
[ -z "$left" ] || fail "the killed flight left $left"
[ -z "$(ls -A tmp)" ] || fail "the killed flight left $(ls -A tmp) in TMPDIR"
rm -rf killed tmp/*
TMPDIR=$work/tmp "$fly" --csv - | head -n 1 >/dev/null
status=${PIPESTATUS[0]}
[ "$status" -eq 141 ] || fail "the flight without a reader exited with $status"
[ -z "$(ls -A tmp)" ] || fail "the flight without a reader left $(ls -A tmp)"

# Two rigs that write one file at once each write a whole file of their own beside it: the file
# is then the one or the other, not rows of both. Each alone gives the file to compare with.
for slip in 0.1 0.2; do
  "$fly" --time 20 --slip $slip --csv alone-$slip.csv >/dev/null || fail "the flight of slip $slip failed"
done
"$fly" --time 20 --slip 0.1 --csv shared.csv >/dev/null &
first=$!
"$fly" --time 20 --slip 0.2 --csv shared.csv >/dev/null || fail "the second of two flights at once failed"
wait "$first" || fail "the first of two flights at once failed"
cmp -s shared.csv alone-0.1.csv || cmp -s shared.csv alone-0.2.csv ||
  fail "two flights at once wrote shared.csv as neither writes it alone: $(wc -l <shared.csv) lines"
[ -z "$(find . -name '.shared.csv.*')" ] || fail "two flights at once left $(find . -name '.shared.csv.*')"

[ "$failures" -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
