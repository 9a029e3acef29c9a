#!/usr/bin/env python3
"""The packaged run fails on a package that lacks a voice the DLL loads, and says which.

    installed_faults_test.py --run-packaged SCRIPT --make-zip SCRIPT --package ZIP
                             [unittest arguments] -- HOST [ARGUMENT]...

Each case unpacks the release package, plants one fault in its tree, zips the tree again and
runs the host on it through the packaged run, as the test of the real package does. The
stand-in sound library must refuse each voice that the fault took away, by its path, and only
those; the packaged run's own look at the traced loads must find the same paths missing.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

options = None

VOICES = [
    "Sound/Yawkeep/yawkeep_off.wav",
    "Sound/Yawkeep/yawkeep_RCS.wav",
    "Sound/Yawkeep/yawkeep_rudderonly.wav",
    "Sound/Yawkeep/yawkeep_rudder&RCS.wav",
]


def leave_out(tree, path):
    os.remove(os.path.join(tree, path))


def move_voices(tree, _):
    os.rename(os.path.join(tree, "Sound/Yawkeep"), os.path.join(tree, "Sound/Voices"))


def folder_in_place(tree, path):
    """The voice's path names a folder; a zip holds no empty folder, so it gets a file."""
    leave_out(tree, path)
    os.makedirs(os.path.join(tree, path))
    with open(os.path.join(tree, path, "voice.wav"), "wb") as file:
        file.write(b"")


class InstalledFaults(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def path(self, *names):
        return os.path.join(self.folder.name, *names)

    def planted_package(self, name, plant, voice):
        """The release package with one fault planted in it."""
        tree = self.path(name, "tree")
        with zipfile.ZipFile(options.package) as archive:
            archive.extractall(tree)
        plant(tree, voice)
        package = self.path(name, "package.zip")
        subprocess.run([sys.executable, options.make_zip, tree, package], check=True)
        return package

    def run_packaged(self, name, package):
        command = [sys.executable, options.run_packaged, package, self.path(name, "unpacked"),
                   "--", *options.host]
        return subprocess.run(command, capture_output=True, text=True)

    def test_each_voice_taken_away_is_refused_by_name(self):
        cases = [
            ("a voice left out", leave_out, VOICES[3], [VOICES[3]]),
            ("the voices in another folder", move_voices, None, VOICES),
            ("a folder where a voice belongs", folder_in_place, VOICES[0], [VOICES[0]]),
        ]
        for name, plant, voice, refused in cases:
            with self.subTest(case=name):
                result = self.run_packaged(name, self.planted_package(name, plant, voice))
                self.assertNotEqual(result.returncode, 0, result.stdout)
                for path in VOICES:
                    refusal = f'the sound library finds no wave file "{path}"'
                    trace_check = f"packaged run: {path}: not in the package"
                    if path in refused:
                        self.assertIn(refusal, result.stdout)
                        self.assertIn(trace_check, result.stderr)
                    else:
                        self.assertNotIn(refusal, result.stdout)
                        self.assertNotIn(trace_check, result.stderr)


def main():
    global options
    own = sys.argv[1:]
    if "--" not in own:
        sys.exit("installed_faults_test.py: no host after --")
    host = own[own.index("--") + 1:]
    parser = argparse.ArgumentParser()
    parser.add_argument("--run-packaged", required=True)
    parser.add_argument("--make-zip", required=True)
    parser.add_argument("--package", required=True)
    options, rest = parser.parse_known_args(own[:own.index("--")])
    options.host = host
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
