#!/usr/bin/env python3
"""The stand-in host deletes and writes over no file that it did not make.

    host_folder_test.py --module DLL --sound DIR --scenario FILE --scratch DIR
                        [unittest arguments] -- HOST [ARGUMENT]...

HOST runs the stand-in Orbiter.exe (under Wine). With --host it takes a missing or empty folder,
or one that it laid out itself and that holds nothing else, and a --module file outside it;
without, it refuses a folder that holds what a run writes there. Each refusal exits with 2, says
why, and leaves every byte of the folder as it was. The scenario should load the stand-in sound
library and check the log, so that a run makes every file that a run can make. Each case works
in a folder of its own below the scratch folder.
"""

import argparse
import os
import shutil
import sys
import tempfile
import unittest

from standin_testing import run, snapshot, split_arguments, write

options = None

LIST_NAME = "Yawkeep stand-in host.txt"
LOG = "OrbiterSound_Log.txt"
SOUND_LIBRARY = "Modules/Plugin/OrbiterSound.dll"


class Case(unittest.TestCase):
    def setUp(self):
        os.makedirs(options.scratch, exist_ok=True)
        self.folder = tempfile.mkdtemp(dir=options.scratch)
        self.addCleanup(shutil.rmtree, self.folder)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def run_host(self, arguments, cwd=None, scenario=None):
        return run([*options.host, "--sound", options.sound, *arguments,
                    scenario or options.scenario], cwd=cwd)

    def run_in(self, host):
        return self.run_host(["--host", host, "--module", options.module])

    def assertRefused(self, result, *words):
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        for word in words:
            self.assertIn(word, result.stderr)

    def assertPassed(self, result):
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


class HostFolder(Case):
    def test_refuses_a_folder_it_did_not_lay_out_and_leaves_it_as_it_was(self):
        cases = [
            ("a simulator's folder",
             {"Orbiter.cfg": b"[Orbiter]\r\n", "Config/important.cfg": b"a pilot's settings"},
             ["Config, Orbiter.cfg"]),
            ("the layout's own names, made by someone else",
             {"Modules/Plugin/Yawkeep.dll": b"a pilot's own build"}, ["Modules"]),
            ("another file under the name of the stand-in's list", {LIST_NAME: b"notes"},
             [LIST_NAME]),
        ]
        for name, files, named in cases:
            with self.subTest(case=name):
                host = self.path(name)
                write(host, files)
                before = snapshot(host)
                self.assertRefused(self.run_in(host), "refusing --host", *named)
                self.assertEqual(snapshot(host), before)

    def test_refuses_a_file_in_place_of_the_folder(self):
        write(self.folder, {"host": b"a file"})
        self.assertRefused(self.run_in(self.path("host")), "not a folder")
        self.assertEqual(snapshot(self.folder), {"host": b"a file"})

    def test_lays_out_a_missing_or_empty_folder_and_again_one_it_laid_out(self):
        os.makedirs(self.path("empty"))
        for name in ("missing", "empty"):
            with self.subTest(folder=name):
                host = self.path(name)
                self.assertPassed(self.run_in(host))
                made = snapshot(host)
                for file in ("Modules/Plugin/Yawkeep.dll", SOUND_LIBRARY, LOG, LIST_NAME):
                    self.assertIn(os.path.normpath(file), made)
                # The scenario checks the log: a log left from the first run would fail it.
                self.assertPassed(self.run_in(host))

    def test_refuses_a_module_that_is_no_file_or_inside_the_folder_before_touching_anything(self):
        laid_out = self.path("laid out")
        self.assertPassed(self.run_in(laid_out))
        shutil.copyfile(options.module, os.path.join(laid_out, "Yawkeep.dll"))
        os.makedirs(self.path("a folder"))
        cases = [
            ("the module that it copied into the folder before", laid_out,
             os.path.join(laid_out, "Modules", "Plugin", "Yawkeep.dll"), "inside --host"),
            ("a module elsewhere in the folder", laid_out, os.path.join(laid_out, "Yawkeep.dll"),
             "inside --host"),
            ("a module that is not there", self.path("new"), self.path("nowhere", "Yawkeep.dll"),
             "no such file"),
            ("a folder for the module", self.path("new"), self.path("a folder"), "not a file"),
        ]
        for name, host, module, words in cases:
            with self.subTest(case=name):
                before = snapshot(self.folder)
                result = self.run_host(["--host", host, "--module", module])
                self.assertRefused(result, "refusing --module", words)
                self.assertNotIn("filesystem error", result.stdout + result.stderr)
                self.assertEqual(snapshot(self.folder), before)

    def test_refuses_its_own_folder_once_anything_in_it_is_not_as_it_left_it(self):
        def append_to_log(host):
            with open(os.path.join(host, LOG), "ab") as file:
                file.write(b"a line of another add-on\r\n")

        cases = [
            ("a file added", lambda host: write(host, {"Config/important.cfg": b"settings"}),
             "Config"),
            ("the module replaced",
             lambda host: write(host, {"Modules/Plugin/Yawkeep.dll": b"a pilot's own build"}),
             "Modules/Plugin/Yawkeep.dll (changed since the stand-in made it)"),
            ("a line added to the log", append_to_log,
             f"{LOG} (changed since the stand-in made it)"),
        ]
        for name, meddle, named in cases:
            with self.subTest(case=name):
                host = self.path(name)
                self.assertPassed(self.run_in(host))
                meddle(host)
                before = snapshot(host)
                self.assertRefused(self.run_in(host), "refusing --host", named)
                self.assertEqual(snapshot(host), before)


class InstalledFolder(Case):
    def test_refuses_a_folder_that_holds_what_a_run_writes_and_keeps_every_byte(self):
        with open(options.module, "rb") as file:
            module = file.read()
        cases = [
            ("a log that holds a line", {LOG: b"a line of another add-on\r\n"}, [LOG]),
            ("the pilot's sound library", {SOUND_LIBRARY: b"the real OrbiterSound.dll"},
             [SOUND_LIBRARY]),
            ("both", {LOG: b"\r\n", SOUND_LIBRARY: b"the real one"}, [SOUND_LIBRARY, LOG]),
        ]
        for name, files, named in cases:
            with self.subTest(case=name):
                installed = self.path(name)
                # The add-on installed, so that a stand-in that did not refuse would run on.
                write(installed, {"Modules/Plugin/Yawkeep.dll": module, **files})
                before = snapshot(installed)
                self.assertRefused(self.run_host([], cwd=installed), "refusing to run in",
                                   *named, "move")
                self.assertEqual(snapshot(installed), before)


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
