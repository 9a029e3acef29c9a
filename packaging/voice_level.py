#!/usr/bin/env python3
"""Prints how loud a voice file is: the RMS level of its samples above -50 dBFS, and its peak,
both in dBFS, and its length in samples.

    voice_level.py FILE.wav

The silence around the words and the quiet between them are left out of the level, so that a
short phrase with much silence and a long one with little come out as loud as each other once
each is brought to the same level.
"""

import array
import math
import sys
import wave

FULL_SCALE = 32768
GATE = -50.0  # dBFS


def levels_of(path):
    with wave.open(path) as file:
        if file.getnchannels() != 1 or file.getsampwidth() != 2:
            raise SystemExit(f"{path}: not 16-bit mono")
        levels = array.array("h", file.readframes(file.getnframes()))
    if sys.byteorder == "big":
        levels.byteswap()
    return levels


def decibels(amplitude):
    return 20 * math.log10(max(amplitude, 1) / FULL_SCALE)


def main(argv):
    if len(argv) != 2:
        raise SystemExit(f"usage: {argv[0]} FILE.wav")
    levels = levels_of(argv[1])
    gate = FULL_SCALE * 10 ** (GATE / 20)
    loud = [level for level in levels if abs(level) > gate]
    if not loud:
        raise SystemExit(f"{argv[1]}: nothing louder than {GATE} dBFS")
    rms = math.sqrt(sum(level * level for level in loud) / len(loud))
    peak = max(abs(level) for level in levels)
    print(f"{decibels(rms):.3f} {decibels(peak):.3f} {len(levels)}")


if __name__ == "__main__":
    main(sys.argv)
