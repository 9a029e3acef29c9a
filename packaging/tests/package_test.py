#!/usr/bin/env python3
"""Checks the release package as a pilot receives it.

    package_test.py --package ZIP --stage TREE --version V --host-build x86|x64 --drawing SVG...
                    --report-place TEXT
                    --make-zip SCRIPT --source-date SCRIPT --source-date-file FILE
                    --source-dir DIR --make-voice SCRIPT SOX FLITE TEXT2WAVE PYTHON
                    --voice FILE ENGINE VOICE STRETCH PHRASE ...
                    --sox PROGRAM --pocketsphinx PROGRAM --grammar JSGF [unittest arguments]

The package must hold exactly the files the simulator's folder tree expects, a DLL that the
simulator's build (x86 or x64) loads, voices that a Windows sound library plays without a codec
and that a speech recognizer hears as their own phrases, a guide of the same version, the
licence and the changelog of the repository, entries dated from the last change of the sources,
and the same bytes every time it is built from the same sources.
"""

import argparse
import array
import html.parser
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

import hearing

# The files a pilot unpacks, at the paths the simulator and the module look for them. The
# voice paths are the ones the module hands to the sound library, letter for letter.
DLL = "Modules/Plugin/Yawkeep.dll"
VOICES = [
    "Sound/Yawkeep/yawkeep_off.wav",
    "Sound/Yawkeep/yawkeep_RCS.wav",
    "Sound/Yawkeep/yawkeep_rudderonly.wav",
    "Sound/Yawkeep/yawkeep_rudder&RCS.wav",
]
# What each voice says, as the guide shows it. A pilot must hear its mode at once, and "off"
# above all must never be heard as "on".
PHRASES = dict(zip(VOICES, ["damper off", "R C S", "rudder only", "R C S and rudder"]))
GUIDE = "Doc/Yawkeep.html"
# The repository's licence and changelog, under names of their own in the Doc folder that every
# add-on shares.
DOCUMENTS = {"Doc/Yawkeep-LICENSE.txt": "LICENSE", "Doc/Yawkeep-CHANGELOG.txt": "CHANGELOG.md"}
COPYRIGHT = "Copyright (c) 2026 the Yawkeep developers"
FULL_PACKAGE = sorted([DLL, *VOICES, GUIDE, *DOCUMENTS])

# The machine and the optional header's magic of a DLL for each build of the simulator.
PE_KINDS = {"x86": (0x014C, 0x010B), "x64": (0x8664, 0x020B)}

SAMPLE_RATES = (22050, 44100)
# The module asks for a new mode's voice on every step of the first second of simulation time
# after the change, and the sound library starts a voice that has ended again: a voice shorter
# than that window, with a margin, is heard twice at 1x time acceleration.
SHORTEST_VOICE = 1.05  # seconds
LONGEST_VOICE = 1.5  # seconds: the next announcement would cut it short
QUIETEST_PEAK = 8192  # of 32767: a voice must be clearly audible
LEVEL_SPREAD = 1.0  # dB: the most by which two voices' levels may differ

options = None


def wave_faults(data):
    """What keeps a WAV file from being plain 16-bit mono PCM of a fitting length; [] if none."""
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"WAVE":
        return ["not a RIFF WAVE file"]
    if struct.unpack_from("<I", data, 4)[0] != len(data) - 8:
        return ["RIFF size does not match the file"]
    chunks = {}
    offset = 12
    while offset + 8 <= len(data):
        chunk_id, size = struct.unpack_from("<4sI", data, offset)
        if offset + 8 + size > len(data):
            return [f"chunk {chunk_id!r} runs past the end of the file"]
        chunks.setdefault(chunk_id, data[offset + 8:offset + 8 + size])
        offset += 8 + size + (size & 1)
    if b"fmt " not in chunks or b"data" not in chunks:
        return ["no fmt or no data chunk"]
    fmt = chunks[b"fmt "]
    if len(fmt) < 16:
        return ["fmt chunk too short"]
    tag, channels, rate, byte_rate, block_align, bits = struct.unpack_from("<HHIIHH", fmt)
    faults = []
    if tag != 1:
        faults.append(f"format tag {tag}, not 1 (PCM)")
    if channels != 1:
        faults.append(f"{channels} channels, not mono")
    if bits != 16:
        faults.append(f"{bits} bits a sample, not 16")
    if rate not in SAMPLE_RATES:
        faults.append(f"{rate} Hz, not one of {SAMPLE_RATES}")
    if block_align != channels * bits // 8 or byte_rate != rate * block_align:
        faults.append("block align or byte rate do not match the format")
    if faults:
        return faults
    samples = chunks[b"data"]
    if len(samples) % 2:
        return ["data chunk holds half a sample"]
    seconds = len(samples) / 2 / rate
    if not SHORTEST_VOICE <= seconds < LONGEST_VOICE:
        faults.append(f"{seconds:.3f} s long, not from {SHORTEST_VOICE} s to under "
                      f"{LONGEST_VOICE} s")
    levels = array.array("h", samples)
    if sys.byteorder == "big":
        levels.byteswap()
    peak = max((abs(level) for level in levels), default=0)
    if peak < QUIETEST_PEAK:
        faults.append(f"peak {peak} of 32767: too quiet")
    return faults


def wave_bytes(frames, channels=1, bits=16, rate=22050, tag=1, level=20000, silence=0):
    """A WAV file of a square wave followed by frames of silence, for showing what the format
    and level checks refuse."""
    width = bits // 8
    sample = (level if bits == 16 else 255).to_bytes(width, "little", signed=bits == 16)
    quiet = (-level if bits == 16 else 0).to_bytes(width, "little", signed=bits == 16)
    frame_bytes = [sample * channels, quiet * channels]
    samples = b"".join(frame_bytes[(i // 20) % 2] for i in range(frames))
    samples += bytes(width * channels * silence)
    fmt = struct.pack("<HHIIHH", tag, channels, rate, rate * channels * width, channels * width,
                      bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt
    body += b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


class PageText(html.parser.HTMLParser):
    """The text of a page as a reader sees it: its tags left out, its spaces and line breaks
    each one space."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.parts = []

    def handle_data(self, data):
        self.parts.append(data)

    def text(self):
        return " ".join("".join(self.parts).split())


class CodeTexts(html.parser.HTMLParser):
    """The text of every <code> element of a page, with its character references resolved."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.texts = []
        self._open = 0

    def handle_starttag(self, tag, attrs):
        if tag == "code":
            self._open += 1
            self.texts.append("")

    def handle_endtag(self, tag):
        if tag == "code":
            self._open -= 1

    def handle_data(self, data):
        if self._open:
            self.texts[-1] += data


def recognizer(folder):
    """The recognizer of the package test, with its scratch files in a folder."""
    return hearing.Recognizer(options.sox, options.pocketsphinx, options.grammar, folder)


def hearing_faults(voices, phrases):
    """What a pilot could mistake among voice files (path to bytes), given the phrase each must
    say (path to text); [] if each is heard as its own phrase, word for word, and as no other."""
    faults = []
    heard_as = {}
    with tempfile.TemporaryDirectory() as folder:
        for path, wave in voices.items():
            words = recognizer(folder).heard(wave)
            if words != phrases[path].lower():
                faults.append(f"{path}: heard as \"{words}\", not \"{phrases[path]}\"")
            heard_as.setdefault(words, []).append(path)
    faults += [f"{' and '.join(paths)} are heard alike, as \"{words}\""
               for words, paths in heard_as.items() if len(paths) > 1]
    return faults


def level_faults(voices):
    """What makes voice files (path to bytes) sound unevenly loud, or clipped; [] if nothing.

    A voice's level is the RMS of its samples above -50 dBFS, so that the silence around and
    between the words counts for nothing."""
    faults = []
    levels = {}
    for path, wave in voices.items():
        samples = hearing.read_wave(wave)[1]
        levels[path] = hearing.gated_level(samples)
        if levels[path] is None:
            faults.append(f"{path}: silent")
            del levels[path]
        if any(sample in (-32768, 32767) for sample in samples):
            faults.append(f"{path}: clipped, samples at full scale")
    if levels and max(levels.values()) - min(levels.values()) > LEVEL_SPREAD:
        faults.append(f"levels differ by more than {LEVEL_SPREAD} dB: " + ", ".join(
            f"{path} {level:.1f} dBFS" for path, level in levels.items()))
    return faults


def speak(phrase, engine, voice, stretch, folder):
    """A voice file made as the build makes it."""
    output = os.path.join(folder, "voice.wav")
    subprocess.run([*options.make_voice, output, engine, voice, stretch, phrase], check=True)
    with open(output, "rb") as file:
        return file.read()


def speaker(path):
    """The engine, voice and stretch that the build speaks a packaged voice with."""
    return next(settings for file, *settings, _ in options.voice if path == "Sound/Yawkeep/" + file)


def pe_kind(image):
    """The machine and the optional header's magic of a PE image; None when it is none."""
    if image[:2] != b"MZ" or len(image) < 0x40:
        return None
    header, = struct.unpack_from("<I", image, 0x3C)
    if image[header:header + 4] != b"PE\0\0" or len(image) < header + 26:
        return None
    machine, = struct.unpack_from("<H", image, header + 4)
    magic, = struct.unpack_from("<H", image, header + 24)
    return machine, magic


def read_package():
    with zipfile.ZipFile(options.package) as archive:
        return {info.filename: archive.read(info) for info in archive.infolist()}


class Layout(unittest.TestCase):
    def test_holds_exactly_the_files_of_the_simulator_tree(self):
        with zipfile.ZipFile(options.package) as archive:
            self.assertEqual(archive.namelist(), FULL_PACKAGE)

    def test_readme_names_every_file_that_it_adds(self):
        # What unpacking the zip adds, as the README tells it: each file by its path, or the
        # folder of the voices, which it counts.
        with open(os.path.join(options.source_dir, "README.md"), encoding="utf-8") as file:
            named = set(re.findall(r"`([^`]+)`", file.read()))
        for name in FULL_PACKAGE:
            with self.subTest(file=name):
                self.assertTrue(name in named or os.path.dirname(name) + "/" in named,
                                f"the README does not say that the zip adds {name}")

    def test_is_named_for_the_build_of_the_simulator_and_holds_its_dll(self):
        self.assertEqual(os.path.basename(options.package),
                         f"Yawkeep-{options.version}-{options.host_build}.zip")
        self.assertEqual(pe_kind(read_package()[DLL]), PE_KINDS[options.host_build])

    def test_entries_carry_nothing_of_the_build_machine(self):
        with open(options.package, "rb") as file:
            raw = file.read()
        with zipfile.ZipFile(options.package) as archive:
            for info in archive.infolist():
                with self.subTest(entry=info.filename):
                    self.assertEqual(info.external_attr >> 16, 0o100644)
                    self.assertEqual(info.extra, b"")
                    self.assertEqual(info.comment, b"")
                    # The local header has its own extra field, which infolist does not show.
                    signature, = struct.unpack_from("<I", raw, info.header_offset)
                    local_extra, = struct.unpack_from("<H", raw, info.header_offset + 28)
                    self.assertEqual(signature, 0x04034B50)
                    self.assertEqual(local_extra, 0)
            self.assertEqual(archive.comment, b"")


def last_change_of_sources():
    """When the sources were last changed: SOURCE_DATE_EPOCH, or the last commit's time; None
    for sources outside a git repository."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    committed = subprocess.run(["git", "-C", options.source_dir, "log", "-1", "--format=%ct"],
                               capture_output=True, text=True)
    return int(committed.stdout) if committed.returncode == 0 else None


def zip_date_time(seconds):
    """The date and time (UTC) a zip entry holds for a time, at its two seconds' resolution."""
    year, month, day, hour, minute, second = time.gmtime(seconds)[:6]
    return year, month, day, hour, minute, second - second % 2


def source_date(tree, folder, **environment):
    """What source_date.py writes for a tree, run in an environment of the caller's."""
    output = os.path.join(folder, "source-date.txt")
    subprocess.run([sys.executable, options.source_date, tree, output], check=True,
                   env={**clean_environment(), **environment})
    with open(output, encoding="ascii") as file:
        return file.read()


def clean_environment():
    """The test's environment without SOURCE_DATE_EPOCH, and without git settings of its own."""
    environment = {key: value for key, value in os.environ.items()
                   if key != "SOURCE_DATE_EPOCH" and not key.startswith("GIT_")}
    return environment


def committed_tree(folder, seconds):
    """A git repository in a folder, with one commit made at a time since 1970."""
    tree = os.path.join(folder, "sources")
    os.makedirs(tree)
    with open(os.path.join(tree, "file.txt"), "w", encoding="ascii") as file:
        file.write("sources\n")
    environment = {**clean_environment(), "GIT_AUTHOR_DATE": f"@{seconds} +0000",
                   "GIT_COMMITTER_DATE": f"@{seconds} +0000", "GIT_CONFIG_NOSYSTEM": "1",
                   "HOME": folder}
    for command in (["init", "-q"], ["add", "file.txt"],
                    ["-c", "user.name=Packager", "-c", "user.email=packager@example.org",
                     "commit", "-q", "-m", "Sources"]):
        subprocess.run(["git", "-C", tree, *command], check=True, env=environment)
    return tree


class Dates(unittest.TestCase):
    """The package's entries carry the time the sources were last changed, which a pilot sees
    on the unpacked files, as UTC."""

    def test_entries_are_dated_from_the_last_change_of_the_sources(self):
        seconds = last_change_of_sources()
        expected = zip_date_time(seconds) if seconds is not None else (1980, 1, 1, 0, 0, 0)
        with zipfile.ZipFile(options.package) as archive:
            for info in archive.infolist():
                with self.subTest(entry=info.filename):
                    self.assertEqual(info.date_time, expected)

    def test_source_date_is_the_last_commits_time_unless_source_date_epoch_is_set(self):
        commit_time = 1700000001  # 2023-11-14 22:13:21 UTC
        with tempfile.TemporaryDirectory() as folder:
            tree = committed_tree(folder, commit_time)
            outside = os.path.join(folder, "outside")
            os.makedirs(outside)
            cases = {
                "commit": (tree, {}, f"{commit_time}\n"),
                "SOURCE_DATE_EPOCH": (tree, {"SOURCE_DATE_EPOCH": "1234567890"}, "1234567890\n"),
                "empty SOURCE_DATE_EPOCH": (tree, {"SOURCE_DATE_EPOCH": ""}, f"{commit_time}\n"),
                # git must not look above the folder, which may lie in another repository.
                "no repository": (outside, {"GIT_CEILING_DIRECTORIES": folder}, "315532800\n"),
            }
            for name, (source, environment, expected) in cases.items():
                with self.subTest(case=name):
                    self.assertEqual(source_date(source, folder, **environment), expected)

    def test_source_date_refuses_a_source_date_epoch_that_is_no_number(self):
        with tempfile.TemporaryDirectory() as folder:
            with self.assertRaises(subprocess.CalledProcessError):
                source_date(folder, folder, SOURCE_DATE_EPOCH="yesterday")

    def test_source_date_file_is_rewritten_only_when_the_time_changes(self):
        with tempfile.TemporaryDirectory() as folder:
            output = os.path.join(folder, "source-date.txt")
            source_date(folder, folder, SOURCE_DATE_EPOCH="1000000000")
            os.utime(output, (1, 1))
            source_date(folder, folder, SOURCE_DATE_EPOCH="1000000000")
            self.assertEqual(os.stat(output).st_mtime, 1)
            source_date(folder, folder, SOURCE_DATE_EPOCH="1000000002")
            self.assertNotEqual(os.stat(output).st_mtime, 1)

    def test_entries_hold_the_time_in_utc_at_two_seconds_resolution(self):
        cases = {
            "odd second": (1700000001, (2023, 11, 14, 22, 13, 20)),
            "even second": (1700000002, (2023, 11, 14, 22, 13, 22)),
            "before 1980": (0, (1980, 1, 1, 0, 0, 0)),
            "after 2107": (5000000000, (2107, 12, 31, 23, 59, 58)),
        }
        with tempfile.TemporaryDirectory() as folder:
            tree = os.path.join(folder, "tree")
            os.makedirs(os.path.join(tree, "Doc"))
            with open(os.path.join(tree, "Doc", "file.txt"), "w", encoding="ascii") as file:
                file.write("text\n")
            for name, (seconds, expected) in cases.items():
                date_file = os.path.join(folder, "source-date.txt")
                with open(date_file, "w", encoding="ascii") as file:
                    file.write(f"{seconds}\n")
                # The same entry whatever time zone the package is made in.
                for zone in ("UTC0", "EST5EDT", "JST-9"):
                    output = os.path.join(folder, "package.zip")
                    subprocess.run([sys.executable, options.make_zip, "--source-date", date_file,
                                    tree, output], check=True, env={**os.environ, "TZ": zone})
                    with self.subTest(case=name, zone=zone), zipfile.ZipFile(output) as archive:
                        self.assertEqual(archive.infolist()[0].date_time, expected)


class Voices(unittest.TestCase):
    def test_every_voice_is_short_audible_16_bit_mono_pcm(self):
        package = read_package()
        for path in VOICES:
            with self.subTest(voice=path):
                self.assertIn(path, package)
                self.assertEqual(wave_faults(package[path]), [])

    def test_every_slot_has_its_own_recording(self):
        package = read_package()
        recordings = [package[path] for path in VOICES if path in package]
        self.assertEqual(len(recordings), len(VOICES))
        self.assertEqual(len(set(recordings)), len(VOICES))

    def test_format_check_refuses_what_a_plain_player_cannot_play(self):
        fitting = round(22050 * 1.1)
        self.assertEqual(wave_faults(wave_bytes(fitting)), [])
        self.assertEqual(wave_faults(wave_bytes(fitting // 2, silence=fitting - fitting // 2)), [])
        cases = {
            "stereo": wave_bytes(fitting, channels=2),
            "8 bit": wave_bytes(fitting, bits=8),
            "48 kHz": wave_bytes(48000 * 11 // 10, rate=48000),
            "not PCM": wave_bytes(fitting, tag=3),
            "too long": wave_bytes(22050 * 3 // 2),
            "within the window": wave_bytes(22050),
            "too short": wave_bytes(2205),
            "silent": wave_bytes(fitting, level=0),
            "cut off": wave_bytes(fitting)[:-100],
            "not a wave": b"OggS" + bytes(60),
        }
        for name, data in cases.items():
            with self.subTest(case=name):
                self.assertNotEqual(wave_faults(data), [])

    def test_voices_are_equally_loud_and_none_clipped(self):
        package = read_package()
        self.assertEqual(level_faults({path: package[path] for path in VOICES}), [])

    def test_level_check_refuses_a_louder_voice_and_a_clipped_one(self):
        frames = round(22050 * 1.1)
        voice = wave_bytes(frames, level=10000)
        half_a_decibel_louder = wave_bytes(frames, level=10600)
        # Silence after the words leaves the level as it is.
        padded = wave_bytes(frames // 2, level=10000, silence=frames - frames // 2)
        self.assertEqual(level_faults({"a": voice, "b": half_a_decibel_louder, "c": padded}), [])
        cases = {
            "2 dB louder": {"a": voice, "b": wave_bytes(frames, level=12600)},
            "clipped": {"a": wave_bytes(frames, level=32767)},
            "silent": {"a": voice, "b": wave_bytes(frames, level=0)},
        }
        for name, case in cases.items():
            with self.subTest(case=name):
                self.assertNotEqual(level_faults(case), [])


class Heard(unittest.TestCase):
    """The packaged voices as a recognizer restricted to the phrases' words, and words that
    sound like them, hears them."""

    def test_every_voice_is_heard_as_its_own_phrase_and_no_other(self):
        package = read_package()
        self.assertEqual(hearing_faults({path: package[path] for path in VOICES}, PHRASES), [])

    def test_every_voice_is_heard_right_at_every_tempo_with_and_without_noise(self):
        package = read_package()
        with tempfile.TemporaryDirectory() as folder:
            hearer = recognizer(folder)
            for path in VOICES:
                with self.subTest(voice=path):
                    self.assertEqual(hearer.misheard(package[path], PHRASES[path]), [])

    def test_recognizer_hears_a_voice_the_same_every_time(self):
        wave = read_package()[VOICES[0]]
        with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
            hearers = [recognizer(first), recognizer(second)]
            heard = {hearer.heard(wave, 0.95, True) for hearer in hearers for _ in range(2)}
            self.assertEqual(len(heard), 1)
            noises = []
            for hearer in hearers:
                with open(hearer.noise_path, "rb") as file:
                    noises.append(file.read())
            self.assertEqual(noises[0], noises[1])

    def test_noise_is_mixed_in_at_its_level_below_the_voice(self):
        wave = read_package()[VOICES[1]]
        with tempfile.TemporaryDirectory() as folder:
            hearer = recognizer(folder)
            decoded = os.path.join(folder, "spoken16k.wav")
            files = []
            for noisy in (False, True):
                hearer.heard(wave, 1.0, noisy)
                with open(decoded, "rb") as file:
                    files.append(hearing.read_wave(file.read())[1])
        clean, noisy = files
        noise = [with_noise - voice for voice, with_noise in zip(clean, noisy)]
        expected = hearing.gated_level(hearing.read_wave(wave)[1]) - hearing.NOISE_BELOW_VOICE
        self.assertAlmostEqual(hearing.rms_level(noise), expected, delta=1.0)

    def test_check_refuses_a_voice_heard_right_only_as_it_is(self):
        # Each of these is heard right as it is, but not at every tempo or not in noise.
        cases = {
            "at another tempo": ("R C S", "flite", "slt", "1.2", False),
            "in noise": ("R C S and rudder", "flite", "slt", "1.14", True),
        }
        with tempfile.TemporaryDirectory() as folder:
            hearer = recognizer(folder)
            for name, (phrase, engine, voice, stretch, in_noise) in cases.items():
                with self.subTest(case=name):
                    wave = speak(phrase, engine, voice, stretch, folder)
                    self.assertEqual(hearer.heard(wave), phrase.lower())
                    faults = hearer.misheard(wave, phrase)
                    self.assertNotEqual(faults, [])
                    self.assertTrue(all(noisy == in_noise for _, noisy, _ in faults), faults)

    def test_check_refuses_voices_a_pilot_would_mistake(self):
        package = read_package()
        voices = {path: package[path] for path in VOICES}
        off, rcs, rudder_only, both = VOICES
        with tempfile.TemporaryDirectory() as folder:
            damper_on = speak("damper on", *speaker(off), folder)
            # The off voice saying "on" must be heard so, or the check could not tell them apart.
            self.assertEqual(recognizer(folder).heard(damper_on), "damper on")
        cases = {
            "off and RCS swapped": {**voices, off: voices[rcs], rcs: voices[off]},
            "off saying on": {**voices, off: damper_on},
            "rudder only twice": {**voices, both: voices[rudder_only]},
        }
        for name, case in cases.items():
            with self.subTest(case=name):
                self.assertNotEqual(hearing_faults(case, PHRASES), [])
        self.assertEqual(len(hearing_faults(cases["rudder only twice"], PHRASES)), 2)


class Guide(unittest.TestCase):
    def guide_text(self):
        return read_package()[GUIDE].decode("utf-8")

    def test_guide_is_of_the_package_version(self):
        text = self.guide_text()
        self.assertIn(f"version {options.version}", text)
        self.assertNotRegex(text, r"@[A-Za-z_]+@")

    def test_guide_quotes_what_every_voice_says(self):
        text = self.guide_text()
        for phrase in PHRASES.values():
            with self.subTest(phrase=phrase):
                self.assertIn(f"<td>\"{phrase}\"</td>", text)

    def test_guide_lists_every_file_of_the_package(self):
        parser = CodeTexts()
        parser.feed(self.guide_text())
        listed = sorted(text.replace("\\", "/") for text in parser.texts
                        if text.startswith(("Modules\\", "Sound\\", "Doc\\")))
        self.assertEqual(listed, FULL_PACKAGE)

    def test_guide_names_the_package_of_each_build(self):
        parser = CodeTexts()
        parser.feed(self.guide_text())
        for build in PE_KINDS:
            with self.subTest(build=build):
                self.assertIn(f"Yawkeep-{options.version}-{build}.zip", parser.texts)

    def test_guide_says_where_to_report_a_problem_and_what_to_send(self):
        text = self.guide_text()
        report = text[text.index('<h2 id="report">'):]
        # Where the build sends a pilot, as the Launchpad's description and the README say too.
        page = PageText()
        page.feed(report)
        self.assertIn(f"Report a problem on {options.report_place}.", page.text())
        parser = CodeTexts()
        parser.feed(report)
        for log in ("OrbiterSound_Log.txt", "Orbiter.log"):
            with self.subTest(log=log):
                self.assertIn(log, parser.texts)

    def test_guide_shows_the_flight_rigs_plots_and_the_window_drawing(self):
        for path in options.drawing:
            with self.subTest(drawing=os.path.basename(path)):
                with open(path, encoding="utf-8") as file:
                    plot = file.read()
                element = plot[plot.index("<svg"):plot.index("</svg>") + len("</svg>")]
                self.assertIn(element, self.guide_text())


class Documents(unittest.TestCase):
    """The licence and the changelog, as a Windows editor shows them, and what they say."""

    def packaged_text(self, name):
        return read_package()[name].decode("utf-8")

    def test_are_the_repositorys_with_windows_line_ends(self):
        for name, source in DOCUMENTS.items():
            with self.subTest(document=name):
                with open(os.path.join(options.source_dir, source), encoding="utf-8") as file:
                    text = file.read()
                packaged = read_package()[name]
                self.assertEqual(packaged, text.replace("\n", "\r\n").encode("utf-8"))
                self.assertNotRegex(packaged, b"[^\r]\n")

    def test_licence_is_mit_and_the_dll_carries_its_copyright(self):
        licence = self.packaged_text("Doc/Yawkeep-LICENSE.txt")
        self.assertTrue(licence.startswith("MIT License\r\n"))
        self.assertIn(COPYRIGHT + "\r\n", licence)
        # The version resource holds its strings in UTF-16.
        self.assertIn(COPYRIGHT.encode("utf-16-le"), read_package()[DLL])

    def test_changelog_begins_with_the_package_version(self):
        versions = re.findall(r"^## (\S+)", self.packaged_text("Doc/Yawkeep-CHANGELOG.txt"),
                              re.MULTILINE)
        self.assertEqual(versions[:1], [options.version])


class Reproducible(unittest.TestCase):
    def test_voices_come_out_the_same_every_time(self):
        package = read_package()
        with tempfile.TemporaryDirectory() as folder:
            for file, *settings, phrase in options.voice:
                with self.subTest(voice=file):
                    self.assertEqual(speak(phrase, *settings, folder), package["Sound/Yawkeep/" + file])

    def test_zip_comes_out_the_same_from_the_same_files(self):
        with open(options.package, "rb") as file:
            built = file.read()
        with tempfile.TemporaryDirectory() as folder:
            for copy, (reverse, mtime, mode) in enumerate([(False, None, 0o644),
                                                           (True, 978307200, 0o755)]):
                tree = os.path.join(folder, f"tree{copy}")
                copy_tree(options.stage, tree, reverse, mtime, mode)
                output = os.path.join(folder, f"package{copy}.zip")
                subprocess.run([sys.executable, options.make_zip, "--source-date",
                                options.source_date_file, tree, output], check=True)
                with self.subTest(copy=copy), open(output, "rb") as file:
                    self.assertEqual(file.read(), built)


def copy_tree(source, target, reverse, mtime, mode):
    """Copies a tree with other time stamps, modes and order of creation than the original."""
    files = []
    for folder, _, names in os.walk(source):
        files += [os.path.relpath(os.path.join(folder, name), source) for name in names]
    for name in sorted(files, reverse=reverse):
        path = os.path.join(target, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(os.path.join(source, name), path)
        os.chmod(path, mode)
        if mtime is not None:
            os.utime(path, (mtime, mtime))


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True)
    parser.add_argument("--stage", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--host-build", choices=sorted(PE_KINDS), required=True)
    parser.add_argument("--drawing", nargs="+", required=True)
    parser.add_argument("--report-place", required=True)
    parser.add_argument("--make-zip", required=True)
    parser.add_argument("--source-date", required=True)
    parser.add_argument("--source-date-file", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--make-voice", nargs="+", required=True)
    parser.add_argument("--voice", nargs=5, action="append", required=True,
                        metavar=("FILE", "ENGINE", "VOICE", "STRETCH", "PHRASE"))
    parser.add_argument("--sox", required=True)
    parser.add_argument("--pocketsphinx", required=True)
    parser.add_argument("--grammar", required=True)
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
