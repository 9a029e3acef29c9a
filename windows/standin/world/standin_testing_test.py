#!/usr/bin/env python3
"""A test program of the stand-in host's, interrupted by Ctrl+C (SIGINT to its process group) or
SIGTERM, removes its scratch folder with whatever its tests had made there and exits with 130:
the test here, run as such a program, makes a folder in the scratch folder and waits there.

    standin_testing_test.py --scratch DIR
"""

import argparse
import os
import signal
import subprocess
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# A test program whose one test makes its folder, as the stand-in's tests do, and never ends.
WAITING = """\
import os, sys, time, unittest
sys.path.insert(0, sys.argv[1])
from standin_testing import FolderCase, main_in_scratch
FolderCase.scratch = sys.argv[2]
class Waiting(FolderCase):
    def test_waits(self):
        open(self.path("started"), "w").close()
        time.sleep(600)
main_in_scratch(sys.argv[2], [sys.argv[0]])
"""

options = None


class Interrupted(unittest.TestCase):
    def test_removes_the_scratch_folder_and_exits_with_130(self):
        for how in ("Ctrl+C", "SIGTERM"):
            with self.subTest(signal=how):
                scratch = os.path.join(options.scratch, how)
                program = subprocess.Popen([sys.executable, "-c", WAITING, HERE, scratch],
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           start_new_session=True)
                self.addCleanup(lambda: program.poll() is None and program.kill())
                for _ in range(300):
                    started = [name for _, _, files in os.walk(scratch) for name in files]
                    if started or program.poll() is not None:
                        break
                    time.sleep(0.1)
                self.assertEqual(started, ["started"], "the test did not start")
                if how == "Ctrl+C":
                    os.killpg(program.pid, signal.SIGINT)
                else:
                    program.send_signal(signal.SIGTERM)
                self.assertEqual(program.wait(timeout=30), 130)
                self.assertFalse(os.path.exists(scratch), os.listdir(scratch)
                                 if os.path.exists(scratch) else "")


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument("--scratch", required=True)
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
