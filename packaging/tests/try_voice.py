#!/usr/bin/env python3
"""Speaks a phrase as the build does, at one or more duration stretches, and tells what the
package test's recognizer hears in it at every tempo, with and without noise.

    try_voice.py [--jobs N] ENGINE VOICE PHRASE STRETCH [STRETCH ...]

ENGINE, VOICE and STRETCH are those of make-voice.sh (flite or festival). sox, flite,
text2wave and pocketsphinx_continuous are taken from the PATH. For each stretch it prints the
voice's length and whether it is heard right at every condition of the package test; and for
each condition at which it is not, what was heard instead. A voice for the package must be
heard right at all of them. A stretch that cannot be spoken (a voice the engine does not have,
say) is reported, and the script exits with 1.
"""

import argparse
import multiprocessing
import os
import subprocess
import sys
import tempfile

import hearing

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_VOICE = os.path.join(HERE, "..", "make-voice.sh")
GRAMMAR = os.path.join(HERE, "heard-words.gram")


def try_stretch(arguments):
    """Whether the stretch could be spoken, and the report on it."""
    engine, voice, phrase, stretch = arguments
    with tempfile.TemporaryDirectory() as folder:
        output = os.path.join(folder, "voice.wav")
        made = subprocess.run([MAKE_VOICE, "sox", "flite", "text2wave", sys.executable, output,
                               engine, voice, stretch, phrase], capture_output=True, text=True)
        if made.returncode != 0:
            return False, f"{engine} {voice} {stretch} \"{phrase}\": {made.stderr.strip()}"
        with open(output, "rb") as file:
            data = file.read()
        rate, levels = hearing.read_wave(data)
        recognizer = hearing.Recognizer("sox", "pocketsphinx_continuous", GRAMMAR, folder)
        faults = recognizer.misheard(data, phrase)
    conditions = len(hearing.conditions())
    lines = [f"{engine} {voice} {stretch} \"{phrase}\": {len(levels) / rate:.2f} s, heard right "
             f"at {conditions - len(faults)} of {conditions}"]
    lines += [f"    {hearing.describe(tempo, noisy)}: \"{words}\""
              for tempo, noisy, words in faults]
    return True, "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("engine")
    parser.add_argument("voice")
    parser.add_argument("phrase")
    parser.add_argument("stretches", nargs="+", metavar="stretch")
    options = parser.parse_args()
    if options.jobs < 1:
        parser.error(f"--jobs takes a positive whole number, not {options.jobs}")
    work = [(options.engine, options.voice, options.phrase, stretch)
            for stretch in options.stretches]
    spoken = True
    with multiprocessing.Pool(options.jobs) as pool:
        for made, report in pool.imap(try_stretch, work):
            print(report, flush=True, file=sys.stdout if made else sys.stderr)
            spoken = spoken and made
    return 0 if spoken else 1


if __name__ == "__main__":
    sys.exit(main())
