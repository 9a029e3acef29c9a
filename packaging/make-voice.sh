#!/usr/bin/env bash
# Speaks one phrase into a voice file that a Windows sound library plays without a codec:
# 16-bit signed PCM, mono, 22050 Hz, the words at a fixed level and padded with silence to a
# fixed length.
#
#   make-voice.sh SOX FLITE TEXT2WAVE PYTHON OUTPUT.wav ENGINE VOICE STRETCH PHRASE
#
# ENGINE is flite or festival (through its text2wave), VOICE one of that engine's voices, and
# STRETCH its duration stretch: above 1 speaks slower, below 1 faster. PYTHON runs
# voice_level.py, beside this script.
#
# The leading and trailing silence is cut off, and the words brought to the same level in
# every voice file: the RMS of the samples above -50 dBFS (voice_level.py), so that no voice
# sounds louder than the others. The module asks for the voice again on every step of the
# one-second window of simulation time after a mode change, and the sound library starts a
# voice that has ended again, so a voice that ends within the window is heard twice: the words
# are followed by silence up to a length past the window. A phrase whose words speak for longer
# than an announcement has, 1.5 s, fails the build, and so does one that would clip at the
# level.
#
# The same arguments give the same bytes on every run: both engines synthesize without chance,
# and sox runs in repeatable mode without dither.
set -euo pipefail

if [ $# -ne 9 ]; then
  echo "usage: $0 SOX FLITE TEXT2WAVE PYTHON OUTPUT.wav ENGINE VOICE STRETCH PHRASE" >&2
  exit 2
fi
sox=$1
flite=$2
text2wave=$3
python=$4
output=$5
engine=$6
voice=$7
stretch=$8
phrase=$9
level=-18 # dBFS, RMS of the samples above -50 dBFS
highest_peak=-1 # dBFS
length=1.1 # seconds: past the one-second window
longest=1.5 # seconds
rate=22050
voice_level=$(dirname "$0")/voice_level.py

spoken="$output.spoken.wav"
words="$output.words.wav"
trap 'rm -f "$spoken" "$words"' EXIT

# Neither engine fails on a voice it lacks: flite speaks with another one, and festival speaks
# nothing. Both are refused here, so that a missing voice package fails the build.
case $engine in
  flite)
    if ! "$flite" -lv | tr ' ' '\n' | grep -qx -- "$voice"; then
      echo "$0: flite has no voice \"$voice\"" >&2
      exit 1
    fi
    "$flite" -voice "$voice" --setf duration_stretch="$stretch" -t "$phrase" -o "$spoken" ;;
  festival)
    printf '%s\n' "$phrase" |
      "$text2wave" -eval "(voice_$voice)" -eval "(Parameter.set 'Duration_Stretch $stretch)" \
        -o "$spoken" ;;
  *)
    echo "$0: unknown engine \"$engine\"; flite or festival" >&2
    exit 2 ;;
esac
if [ ! -s "$spoken" ]; then
  echo "$0: $engine spoke nothing with the voice \"$voice\"" >&2
  exit 1
fi

# Cut the silence at both ends down to a short margin.
"$sox" -R -D -V1 "$spoken" -b 16 -c 1 -r "$rate" -e signed-integer -t wav "$words" \
  silence 1 0.01 -45d reverse silence 1 0.01 -45d reverse pad 0.02 0.05

measured=$("$python" "$voice_level" "$words")
read -r words_level words_peak samples <<<"$measured"
gain=$(awk -v want="$level" -v have="$words_level" 'BEGIN { printf "%.3f", want - have }')
seconds=$(awk -v n="$samples" -v r="$rate" 'BEGIN { printf "%.3f", n / r }')
if ! awk -v s="$seconds" -v max="$longest" 'BEGIN { exit !(s < max) }'; then
  echo "$output: \"$phrase\" speaks for $seconds s; a voice must be shorter than $longest s" >&2
  exit 1
fi
if ! awk -v p="$words_peak" -v g="$gain" -v max="$highest_peak" 'BEGIN { exit !(p + g <= max) }'
then
  echo "$output: \"$phrase\" peaks at $words_peak dBFS with its level at $words_level dBFS; at" \
    "$level dBFS it would peak above $highest_peak dBFS" >&2
  exit 1
fi
padding=$(awk -v n="$samples" -v r="$rate" -v l="$length" \
  'BEGIN { p = int(l * r + 0.5) - n; print (p > 0 ? p : 0) }')

"$sox" -R -D -V1 "$words" "$output" gain "$gain" pad 0 "${padding}s"
