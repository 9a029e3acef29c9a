"""How a speech recognizer hears a voice file: as it is, spoken a little faster or slower, and
with faint noise under it.

The recognizer is pocketsphinx_continuous restricted to a grammar of the phrases' words and
words that sound like them. A voice that is heard right only as it is may be misheard by a
pilot's ear, or after a sound card's resampling, so a voice must be heard right at every tempo
of TEMPOS, and at each of them with pink noise NOISE_BELOW_VOICE dB below the voice's level.
Everything here gives the same words for the same file on every run: sox runs in repeatable
mode without dither, the noise comes from sox's generator with its fixed seed, and each file is
decoded by a fresh recognizer, whose noise and level estimates start from the same values.
"""

import array
import io
import math
import os
import subprocess
import sys
import wave

FULL_SCALE = 32768
# Samples at or below this level (dBFS) are left out of a voice's level: the silence around the
# words, and the quiet between them, would otherwise make a short phrase seem quieter.
LEVEL_GATE = -50.0
TEMPOS = (0.95, 0.97, 1.00, 1.03, 1.05)
NOISE_BELOW_VOICE = 30.0  # dB
RECOGNIZER_RATE = 16000
NOISE_SECONDS = 3.0  # longer than the longest voice at the slowest tempo
# No dither, which would add noise of its own on every run. The filler probability lets the
# recognizer hear noise as noise, its [NOISE] filler: at its default of 1e-8 it would rather
# hear words, and hears "a", "or" and "of" in the faint noise over the silence after the words.
RECOGNIZER_OPTIONS = ("-dither", "no", "-seed", "1", "-fillprob", "0.1")


def read_wave(data):
    """The sample rate and the samples of 16-bit mono PCM WAV bytes."""
    with wave.open(io.BytesIO(data)) as file:
        if file.getnchannels() != 1 or file.getsampwidth() != 2:
            raise ValueError("not 16-bit mono")
        rate = file.getframerate()
        levels = array.array("h", file.readframes(file.getnframes()))
    if sys.byteorder == "big":
        levels.byteswap()
    return rate, levels


def write_wave(path, rate, levels):
    if sys.byteorder == "big":
        levels = array.array("h", levels)
        levels.byteswap()
    with wave.open(path, "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(rate)
        file.writeframes(levels.tobytes())


def decibels(amplitude):
    return 20 * math.log10(amplitude / FULL_SCALE)


def gated_level(levels):
    """The RMS level (dBFS) of the samples above LEVEL_GATE; None when there are none."""
    gate = FULL_SCALE * 10 ** (LEVEL_GATE / 20)
    loud = [level for level in levels if abs(level) > gate]
    if not loud:
        return None
    return decibels(math.sqrt(sum(level * level for level in loud) / len(loud)))


def rms_level(levels):
    return decibels(math.sqrt(sum(level * level for level in levels) / len(levels)))


def conditions():
    """Every (tempo, noisy) a voice must be heard right at."""
    return [(tempo, noisy) for tempo in TEMPOS for noisy in (False, True)]


def describe(tempo, noisy):
    noise = f", pink noise {NOISE_BELOW_VOICE:.0f} dB below" if noisy else ""
    return f"tempo {tempo:.2f}{noise}"


class Recognizer:
    """Decodes voice files with the recognizer, its scratch files in a folder of the caller's."""

    def __init__(self, sox, pocketsphinx, grammar, folder):
        self.sox = sox
        self.pocketsphinx = pocketsphinx
        self.grammar = grammar
        self.folder = folder
        self.noise_path = os.path.join(folder, "pink-noise.wav")
        self._noise = None

    def noise(self):
        """The pink noise, the same samples every time, at the recognizer's rate."""
        if self._noise is None:
            subprocess.run([self.sox, "-R", "-D", "-V1", "-n", "-r", str(RECOGNIZER_RATE), "-b",
                            "16", "-c", "1", self.noise_path, "synth", str(NOISE_SECONDS),
                            "pinknoise"], check=True)
            with open(self.noise_path, "rb") as file:
                self._noise = read_wave(file.read())[1]
        return self._noise

    def heard(self, data, tempo=1.0, noisy=False):
        """The words heard in a voice file (WAV bytes), at a tempo, with or without noise."""
        spoken = os.path.join(self.folder, "spoken.wav")
        resampled = os.path.join(self.folder, "spoken16k.wav")
        with open(spoken, "wb") as file:
            file.write(data)
        effects = [] if tempo == 1.0 else ["tempo", "-s", str(tempo)]
        subprocess.run([self.sox, "-R", "-D", "-V1", spoken, "-r", str(RECOGNIZER_RATE),
                        resampled, *effects], check=True)
        if noisy:
            self.add_noise(resampled, gated_level(read_wave(data)[1]) - NOISE_BELOW_VOICE)
        decoded = subprocess.run([self.pocketsphinx, "-infile", resampled, "-jsgf", self.grammar,
                                  *RECOGNIZER_OPTIONS, "-logfn", os.devnull],
                                 check=True, capture_output=True, text=True)
        return " ".join(decoded.stdout.split())

    def add_noise(self, path, level):
        """Mixes the pink noise at a level (dBFS, RMS) into a file at the recognizer's rate."""
        with open(path, "rb") as file:
            rate, voice = read_wave(file.read())
        noise = self.noise()
        if rate != RECOGNIZER_RATE or len(voice) > len(noise):
            raise ValueError(f"{path}: longer than the noise, or not at {RECOGNIZER_RATE} Hz")
        scale = 10 ** ((level - rms_level(noise)) / 20)
        mixed = array.array("h", (max(-FULL_SCALE, min(FULL_SCALE - 1, round(v + scale * n)))
                                  for v, n in zip(voice, noise)))
        write_wave(path, rate, mixed)

    def misheard(self, data, phrase):
        """Each (tempo, noisy, words) at which a voice file is not heard as its phrase."""
        faults = []
        for tempo, noisy in conditions():
            words = self.heard(data, tempo, noisy)
            if words != phrase.lower():
                faults.append((tempo, noisy, words))
        return faults
