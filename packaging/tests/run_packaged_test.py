#!/usr/bin/env python3
"""The packaged run's check, on a small package and hosts that only print a trace.

    run_packaged_test.py --run-packaged SCRIPT --make-zip SCRIPT [unittest arguments]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

options = None

PACKAGE_FILES = [
    "Modules/Plugin/Yawkeep.dll",
    "Sound/Yawkeep/yawkeep_off.wav",
    "Sound/Yawkeep/yawkeep_RCS.wav",
    "Sound/Yawkeep/yawkeep_rudderonly.wav",
    "Sound/Yawkeep/yawkeep_rudder&RCS.wav",
]


def quoted(path):
    return "null" if path is None else f'"{path}"'


def load(slot, path):
    """A load through OrbiterSound."""
    return f"LoadMFDWaveOBSound3(3, {slot}, {quoted(path)}, 0) = 1"


def xrsound_load(slot, path):
    """A load through an XRSound engine."""
    return f"LoadWav({slot}, {quoted(path)}, 7) = true"


ALL_LOADS = [load(slot, path) for slot, path in enumerate(PACKAGE_FILES[1:])]
ALL_XRSOUND_LOADS = [xrsound_load(slot, path) for slot, path in enumerate(PACKAGE_FILES[1:])]


def printing_host(lines, exit_code=0):
    """A host that prints the trace lines and exits with the code."""
    program = f"import sys\nprint({chr(10).join(lines)!r})\nsys.exit({exit_code})"
    return [sys.executable, "-c", program]


class PackagedRun(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        tree = self.path("tree")
        for name in PACKAGE_FILES:
            os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
            with open(os.path.join(tree, name), "w") as file:
                file.write(name)
        self.package = self.path("package.zip")
        subprocess.run([sys.executable, options.make_zip, tree, self.package], check=True)
        # A file just outside the unpacked folder, which no load may reach.
        with open(self.path("outside.wav"), "w") as file:
            file.write("outside")

    def path(self, name):
        return os.path.join(self.folder.name, name)

    def run_packaged(self, host, beside=()):
        command = [sys.executable, options.run_packaged, self.package, self.path("unpacked")]
        for file in beside:
            command += ["--beside", file]
        return subprocess.run([*command, "--", *host], capture_output=True, text=True)

    def test_passes_only_when_the_host_succeeds_and_every_load_is_in_the_package(self):
        cases = [
            ("every voice present", ALL_LOADS, 0, None),
            ("a path not in the package",
             [*ALL_LOADS, load(3, "Sound/Yawkeep/yawkeep_rudder_RCS.wav")], 0,
             "Sound/Yawkeep/yawkeep_rudder_RCS.wav: not in the package"),
            ("a folder instead of a file", [load(0, "Sound/Yawkeep")], 0, "not in the package"),
            ("a path out of the package", [load(0, "../outside.wav")], 0, "outside the package"),
            ("a null path", [load(0, None)], 0, "a null path"),
            ("every voice present, through XRSound", ALL_XRSOUND_LOADS, 0, None),
            ("a path not in the package, through XRSound",
             [*ALL_XRSOUND_LOADS, xrsound_load(1, "Sound/Yawkeep/yawkeep_rcs.wav")], 0,
             "Sound/Yawkeep/yawkeep_rcs.wav: not in the package"),
            ("a path out of the package, through XRSound",
             [xrsound_load(0, "../outside.wav")], 0, "outside the package"),
            ("a null path, through XRSound", [xrsound_load(0, None)], 0, "a null path"),
            ("one library's loads beside the other's",
             [*ALL_LOADS, xrsound_load(2, "Sound/Yawkeep/rudderonly.wav")], 0,
             "Sound/Yawkeep/rudderonly.wav: not in the package"),
            ("a failing host", ALL_LOADS, 3, "the host exited with 3"),
            ("no wave loaded", ['GetMFDId("Yawkeep_28_03_2013_ternvik") = 3'], 0,
             "no wave load"),
            ("only an engine's other calls",
             ['GetModuleXRSoundEngineInstance("Yawkeep") = engine', "PlayWav(1, false, 1) = true",
              'XRSoundLoadWav(0, "Sound/Yawkeep/yawkeep_off.wav", 7) = true'], 0,
             "no wave load"),
        ]
        for name, lines, exit_code, fault in cases:
            with self.subTest(case=name):
                result = self.run_packaged(printing_host(lines, exit_code))
                if fault is None:
                    self.assertEqual(result.returncode, 0, result.stderr)
                else:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(fault, result.stderr)
                os.rename(self.path("unpacked"), self.path(f"unpacked after {name}"))

    def test_host_runs_in_the_unpacked_folder_beside_the_copied_files(self):
        beside = self.path("OrbiterSound.dll")
        with open(beside, "w") as file:
            file.write("sound library")
        # Fails unless its working directory holds the package and the file copied beside it.
        program = textwrap.dedent(f"""\
            import os, sys
            for name in ["OrbiterSound.dll", *{PACKAGE_FILES!r}]:
                if not os.path.isfile(name):
                    sys.exit("missing " + name)
            print({chr(10).join(ALL_LOADS)!r})
            """)
        result = self.run_packaged([sys.executable, "-c", program], beside=[beside])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_without_a_folder_keeps_the_unpacked_package_only_after_a_failure(self):
        # The host tells where it ran, so that the test can look there afterwards.
        for exit_code in (0, 1):
            with self.subTest(exit_code=exit_code):
                program = (f"import os, sys\nprint('ran in', os.getcwd())\n"
                           f"print({chr(10).join(ALL_LOADS)!r})\nsys.exit({exit_code})")
                command = [sys.executable, options.run_packaged, self.package, "--", sys.executable,
                           "-c", program]
                result = subprocess.run(command, capture_output=True, text=True)
                folder = re.search(r"^ran in (.*)$", result.stdout, re.MULTILINE).group(1)
                self.assertEqual(result.returncode, exit_code, result.stderr)
                if exit_code == 0:
                    self.assertFalse(os.path.exists(folder))
                else:
                    self.assertIn(f"stays in {folder}", result.stderr)
                    self.assertTrue(os.path.isfile(os.path.join(folder, PACKAGE_FILES[0])))
                    shutil.rmtree(folder)

    def test_refuses_a_folder_that_exists(self):
        os.makedirs(self.path("unpacked"))
        result = self.run_packaged(printing_host(ALL_LOADS))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("fresh folder", result.stderr)


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--run-packaged", required=True)
    parser.add_argument("--make-zip", required=True)
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
