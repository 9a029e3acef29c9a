#!/usr/bin/env bash
# Speaks one phrase into a voice file that a Windows sound library plays without a codec:
# 16-bit signed PCM, mono, 22050 Hz, with the leading and trailing silence cut off.
#
#   make-voice.sh ESPEAK_NG SOX OUTPUT.wav PHRASE
#
# The same phrase gives the same bytes on every run: the voice, speed, pitch and loudness are
# fixed here, and sox runs in repeatable mode without dither. An announcement sounds inside a
# one-second window of simulation time and the next one cuts it short, so a phrase that speaks
# for 1.5 s or longer fails the build.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 ESPEAK_NG SOX OUTPUT.wav PHRASE" >&2
  exit 2
fi
espeak=$1
sox=$2
output=$3
phrase=$4
longest=1.5 # seconds

spoken="$output.spoken.wav"
trap 'rm -f "$spoken"' EXIT

"$espeak" -v en-gb -s 170 -p 50 -a 100 -g 0 -w "$spoken" -- "$phrase"

# Cut the silence at both ends down to a short margin and bring the peak to -1 dBFS.
"$sox" -R -D -V1 "$spoken" -b 16 -c 1 -r 22050 -e signed-integer -t wav "$output" \
  silence 1 0.01 -45d reverse silence 1 0.01 -45d reverse pad 0.02 0.05 norm -1

seconds=$("$sox" --i -D "$output")
if ! awk -v s="$seconds" -v max="$longest" 'BEGIN { exit !(s > 0 && s < max) }'; then
  echo "$output: \"$phrase\" speaks for $seconds s; a voice must be shorter than $longest s" >&2
  rm -f "$output"
  exit 1
fi
