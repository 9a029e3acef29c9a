#!/usr/bin/env python3
"""What the stand-in host prints.

    command_line_test.py --module DLL --sound DIR --scenario FILE --scratch DIR
                         [unittest arguments] -- HOST [ARGUMENT]...

HOST runs the stand-in Orbiter.exe (under Wine). A Windows error is printed with what it means,
not as a bare code. The scenario should pass in a folder that the stand-in lays out. Each case
works in a folder of its own below the scratch folder.
"""

import argparse
import os
import shutil
import struct
import sys
import tempfile
import unittest

from standin_testing import run, split_arguments

options = None


class Case(unittest.TestCase):
    def setUp(self):
        os.makedirs(options.scratch, exist_ok=True)
        self.folder = tempfile.mkdtemp(dir=options.scratch)
        self.addCleanup(shutil.rmtree, self.folder)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def run_host(self, arguments, cwd=None):
        return run([*options.host, *arguments], cwd=cwd)

    def run_laid_out(self, scenario, *arguments, module=None):
        return self.run_host(["--host", self.path("host"), "--module", module or options.module,
                              "--sound", options.sound, *arguments, scenario])


def other_architecture(dll, planted):
    """A copy of the DLL marked as built for the other processor, x86 for x64 and x64 for x86."""
    with open(dll, "rb") as file:
        data = bytearray(file.read())
    machine_at = struct.unpack_from("<I", data, 0x3C)[0] + 4
    machine = struct.unpack_from("<H", data, machine_at)[0]
    struct.pack_into("<H", data, machine_at, {0x014C: 0x8664, 0x8664: 0x014C}[machine])
    os.makedirs(os.path.dirname(planted), exist_ok=True)
    with open(planted, "wb") as file:
        file.write(data)
    return planted


class WindowsErrors(Case):
    def test_a_failed_load_says_what_the_error_means(self):
        os.makedirs(self.path("empty"))
        cases = [
            ("a DLL of the other architecture",
             lambda: self.run_laid_out(options.scenario, module=other_architecture(
                 options.module, self.path("other", "Yawkeep.dll"))),
             ["not a valid Win32 application", "other architecture (x86 or x64)", "(error 193)"]),
            ("no module in the folder",
             lambda: self.run_host(["--sound", options.sound, options.scenario],
                                   cwd=self.path("empty")),
             ["Modules\\Plugin\\Yawkeep.dll", "not found"]),
        ]
        for name, run_it, words in cases:
            with self.subTest(case=name):
                result = run_it()
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                for word in words:
                    self.assertIn(word, result.stdout)
                self.assertNotRegex(result.stdout, r"failed: error \d+")


def main():
    global options
    own, host = split_arguments(sys.argv[1:])
    parser = argparse.ArgumentParser()
    for name in ("--module", "--sound", "--scenario", "--scratch"):
        parser.add_argument(name, required=True)
    options, rest = parser.parse_known_args(own)
    for name in ("module", "sound", "scenario", "scratch"):
        setattr(options, name, os.path.abspath(getattr(options, name)))
    options.host = host
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
