#!/usr/bin/env bash
# Speaks one phrase into a voice file that a Windows sound library plays without a codec:
# 16-bit signed PCM, mono, 22050 Hz, with the leading and trailing silence cut off.
#
#   make-voice.sh SOX FLITE TEXT2WAVE OUTPUT.wav ENGINE VOICE STRETCH PHRASE
#
# ENGINE is flite or festival (through its text2wave), VOICE one of that engine's voices, and
# STRETCH its duration stretch: above 1 speaks slower, below 1 faster.
#
# The same arguments give the same bytes on every run: both engines synthesize without chance,
# and sox runs in repeatable mode without dither. An announcement sounds inside a one-second
# window of simulation time and the next one cuts it short, so a phrase that speaks for 1.5 s
# or longer fails the build.
set -euo pipefail

if [ $# -ne 8 ]; then
  echo "usage: $0 SOX FLITE TEXT2WAVE OUTPUT.wav ENGINE VOICE STRETCH PHRASE" >&2
  exit 2
fi
sox=$1
flite=$2
text2wave=$3
output=$4
engine=$5
voice=$6
stretch=$7
phrase=$8
longest=1.5 # seconds

spoken="$output.spoken.wav"
trap 'rm -f "$spoken"' EXIT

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

# Cut the silence at both ends down to a short margin and bring the peak to -1 dBFS.
"$sox" -R -D -V1 "$spoken" -b 16 -c 1 -r 22050 -e signed-integer -t wav "$output" \
  silence 1 0.01 -45d reverse silence 1 0.01 -45d reverse pad 0.02 0.05 norm -1

seconds=$("$sox" --i -D "$output")
if ! awk -v s="$seconds" -v max="$longest" 'BEGIN { exit !(s > 0 && s < max) }'; then
  echo "$output: \"$phrase\" speaks for $seconds s; a voice must be shorter than $longest s" >&2
  rm -f "$output"
  exit 1
fi
