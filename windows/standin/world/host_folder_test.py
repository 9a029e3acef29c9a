#!/usr/bin/env python3
"""The stand-in host deletes and writes over no file that it did not make.

    host_folder_test.py --module DLL --sound DIR --scenario FILE --scratch DIR
                        [--crashing-module DLL --crashing-scenario FILE]
                        [unittest arguments] -- HOST [ARGUMENT]...

HOST runs the stand-in Orbiter.exe (under Wine). With --host it takes a missing or empty folder,
or one that it laid out itself and that holds nothing else, and a --module file outside it;
without, it refuses a folder that holds what a run writes there, and removes what its run wrote
once the run ends, however it ends. Each refusal exits with 2, says why, and leaves every byte
of the folder as it was. The scenario should load both stand-in sound libraries, OrbiterSound
and XRSound, and check the log, so that a run makes every file that a run can make; the crashing
module, when given, crashes in the crashing scenario after the sound library is loaded. A run
interrupted by Ctrl+C (SIGINT to its process group) or SIGTERM ends with 130 or 143 and leaves
the folder as a run that ends does, so that the next run takes it; a second run in a folder that
a run is using is refused before it touches anything. Each case works in a folder of its own
below the scratch folder. A case that changes the module as the run opens it needs root, for
fanotify, and is skipped without.
"""

import ctypes
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time
import unittest

from standin_testing import (FolderCase, main_in_scratch, read_options, run, snapshot,
                             text_of, write)

options = None

LIST_NAME = "Yawkeep stand-in host.txt"
LOG = "OrbiterSound_Log.txt"
SOUND_LIBRARY = "Modules/Plugin/OrbiterSound.dll"
XRSOUND = "Modules/Plugin/XRSound.dll"


class ChangedAtEveryOpen:
    """While it lives, whoever opens the file finds its first eight bytes changed to a count of
    the opens, its size the same: a copy that holds every byte that was read is never the file
    as the next reader finds it, however soon it looks. The file is changed while the opener
    waits for fanotify's answer to its open, which only root may ask for."""

    FAN_CLOEXEC, FAN_CLASS_CONTENT, FAN_MARK_ADD = 0x1, 0x4, 0x1
    FAN_OPEN_PERM, FAN_ALLOW, AT_FDCWD = 0x10000, 0x1, -100
    EVENT = struct.Struct("=IBBHQii")  # struct fanotify_event_metadata

    def __init__(self, path):
        libc = ctypes.CDLL(None, use_errno=True)
        libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int,
                                       ctypes.c_char_p]
        self.group = libc.fanotify_init(self.FAN_CLOEXEC | self.FAN_CLASS_CONTENT, os.O_RDONLY)
        if self.group < 0:
            raise OSError(ctypes.get_errno(), "fanotify_init")
        # Opened before the mark, so that its writes wait for no answer.
        self.writer = os.open(path, os.O_WRONLY)
        if libc.fanotify_mark(self.group, self.FAN_MARK_ADD, self.FAN_OPEN_PERM, self.AT_FDCWD,
                              os.fsencode(path)) != 0:
            error = ctypes.get_errno()
            self.close_files()
            raise OSError(error, "fanotify_mark")
        self.opens = 0
        self.stop_reading, self.stop_writing = os.pipe()
        self.thread = threading.Thread(target=self.answer, daemon=True)
        self.thread.start()

    def answer(self):
        while self.stop_reading not in select.select([self.group, self.stop_reading], [], [])[0]:
            events = os.read(self.group, 4096)
            for at in range(0, len(events), self.EVENT.size):
                opened = self.EVENT.unpack_from(events, at)[5]
                self.opens += 1
                os.pwrite(self.writer, struct.pack("<Q", self.opens), 0)
                os.write(self.group, struct.pack("=iI", opened, self.FAN_ALLOW))
                os.close(opened)

    def close_files(self):
        os.close(self.writer)
        os.close(self.group)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        os.write(self.stop_writing, b"x")
        self.thread.join()
        for end in (self.stop_reading, self.stop_writing):
            os.close(end)
        # Closing the group lets every open that still waits go through.
        self.close_files()


class Case(FolderCase):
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
                for file in ("Modules/Plugin/Yawkeep.dll", SOUND_LIBRARY, XRSOUND, LOG, LIST_NAME):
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

    def test_refuses_a_copy_of_the_module_that_is_not_the_module_byte_for_byte(self):
        # The copy is as long as the file, and the file's first bytes are another's by the time
        # the copy is checked: only a check of every byte tells them apart.
        module = self.path("Yawkeep.dll")
        shutil.copyfile(options.module, module)
        host = self.path("host")
        try:
            changing = ChangedAtEveryOpen(module)
        except OSError as error:
            self.skipTest(f"no fanotify permission events here: {error}")
        with changing:
            result = self.run_host(["--host", host, "--module", module])
        self.assertGreater(changing.opens, 0, "no open of the module was seen")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("the copy's bytes are not the file's", result.stdout)
        self.assertFalse(os.path.exists(host), "the layout that failed was left")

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
            ("the pilot's XRSound", {XRSOUND: b"the real XRSound.dll"}, [XRSOUND]),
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


# The log's line for a sound library without GetMFDId, its last.
ERR02 = ("ERR02= ConnectMFD: - Yawkeep_28_03_2013_ternvik - Unable to find routine, missing "
         "OrbiterSound 3.5 ?")

# A run in an installed folder that loads the sound library and writes the log, with no voice to
# load: the library lacks the entry point that would give the module its id.
WITHOUT_VOICES = f"""\
case the sound library without GetMFDId: the log tells of it, and no voice is loaded
sound without GetMFDId id 3
vessel A slip 0.05
focus A
step 0.1
step 0.2
log
  "Orbiter Sound Log Started"
  "*****************************"
  ""
  "{ERR02}"
"""


class InstalledFolderAfterTheRun(Case):
    """A run in a folder as it stands removes what it made there, however the run ends."""

    def scenario(self, name, text):
        path = self.path(name + ".scn")
        write(self.folder, {name + ".scn": text.encode()})
        return path

    def test_removes_what_it_made_so_that_the_next_run_takes_the_folder(self):
        with open(options.module, "rb") as file:
            module = file.read()
        cases = [
            ("a run that passes", module, self.scenario("passes", WITHOUT_VOICES), 0),
            ("a run whose calls fail their expectations", module,
             self.scenario("fails", WITHOUT_VOICES + 'show sound\nstep 0.3\n  GetMFDId("x") = 3\n'),
             1),
            ("a run that ends in an error", module,
             self.scenario("error", WITHOUT_VOICES + "sound without NoSuchEntry\n"), 1),
        ]
        if options.crashing_module:
            with open(options.crashing_module, "rb") as file:
                cases.append(("a run whose module crashes", file.read(),
                              options.crashing_scenario, 3))
        for name, dll, scenario, status in cases:
            with self.subTest(case=name):
                installed = self.path(name)
                write(installed, {"Modules/Plugin/Yawkeep.dll": dll,
                                  "Config/pilot.cfg": b"a pilot's settings"})
                before = snapshot(installed)
                for attempt in ("first", "second"):
                    result = self.run_host([], cwd=installed, scenario=scenario)
                    self.assertEqual(result.returncode, status,
                                     f"{attempt} run: {result.stdout}{result.stderr}")
                    self.assertEqual(snapshot(installed), before, f"after the {attempt} run")


# All that an interrupted run prints, on Wine's console.
INTERRUPTED = "Orbiter.exe: interrupted\r\n"

# A run that goes on for a minute or so once it has loaded the sound library and written the log.
LONG_RUN = WITHOUT_VOICES + "".join(f"step {0.3 + 0.02 * i:.2f}\n" for i in range(200_000))


class InterruptedAndConcurrentRuns(Case):
    @staticmethod
    def log_written(folder):
        """Whether the log in the folder holds its last line: a log that is there may be one
        that the run has only just made, empty, and goes on writing."""
        try:
            with open(os.path.join(folder, LOG), "rb") as file:
                return file.read().endswith(f"{ERR02}\r\n".encode())
        except FileNotFoundError:
            return False

    def start_long_run(self, folder, arguments, cwd=None):
        """A long run in the folder, once it has written its log there: from then on it writes
        nothing in the folder until it ends."""
        scenario = self.path("long.scn")
        if not os.path.exists(scenario):
            write(self.folder, {"long.scn": LONG_RUN.encode()})
        output = open(self.path(f"output {len(os.listdir(self.folder))}"), "w+b")
        self.addCleanup(output.close)
        # A session of its own, as a shell's job: its process group takes Ctrl+C.
        process = subprocess.Popen(
            [*options.host, "--sound", options.sound, *arguments, scenario], cwd=cwd or folder,
            stdout=output, stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(self.end, process)
        for _ in range(600):
            if self.log_written(folder) or process.poll() is not None:
                break
            time.sleep(0.1)
        if process.poll() is not None:
            # The run shared the file's offset: what it printed is read from the start.
            self.fail(f"the run ended with {process.returncode} before it ran its steps: "
                      f"{text_of(output)}")
        self.assertTrue(self.log_written(folder), "the run wrote no log")
        return process, output

    @staticmethod
    def end(process):
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()

    def stop(self, process, output, how):
        if how == "Ctrl+C":
            os.killpg(process.pid, signal.SIGINT)
        else:
            process.send_signal(signal.SIGTERM)
        try:
            status = process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.fail(f"the run did not end after {how}")
        output.seek(0)
        return status, output.read().decode(errors="replace")

    def test_an_interrupted_run_leaves_the_folder_to_the_next_run(self):
        with open(options.module, "rb") as file:
            module = file.read()
        for how, status in (("Ctrl+C", 130), ("SIGTERM", 143)):
            with self.subTest(signal=how, folder="--host"):
                host = self.path(f"host {how}")
                process, output = self.start_long_run(
                    host, ["--host", host, "--module", options.module], cwd=self.folder)
                self.assertEqual(self.stop(process, output, how), (status, INTERRUPTED))
                self.assertPassed(self.run_in(host))
            with self.subTest(signal=how, folder="installed"):
                installed = self.path(f"installed {how}")
                write(installed, {"Modules/Plugin/Yawkeep.dll": module})
                before = snapshot(installed)
                process, output = self.start_long_run(installed, [])
                self.assertEqual(self.stop(process, output, how), (status, INTERRUPTED))
                self.assertEqual(snapshot(installed), before)

    def test_a_file_changed_after_the_run_wrote_it_is_kept_and_named(self):
        with open(options.module, "rb") as file:
            module = file.read()
        installed = self.path("installed")
        write(installed, {"Modules/Plugin/Yawkeep.dll": module})
        before = snapshot(installed)
        process, output = self.start_long_run(installed, [])
        # The run copied the stand-in sound library there before it wrote the log: someone else's
        # now, which the end of the run must leave.
        with open(os.path.join(installed, SOUND_LIBRARY), "ab") as file:
            file.write(b"another add-on's bytes")
        with open(os.path.join(installed, SOUND_LIBRARY), "rb") as file:
            changed = file.read()
        status, printed = self.stop(process, output, "Ctrl+C")
        self.assertEqual(status, 130, printed)
        windows_path = SOUND_LIBRARY.replace("/", "\\")
        self.assertIn(f"\r\n  {windows_path} (changed since the run wrote it)\r\n", printed)
        self.assertEqual(snapshot(installed),
                         {**before, os.path.normpath(SOUND_LIBRARY): changed})

    def test_a_second_run_in_a_folder_in_use_is_refused_before_it_touches_anything(self):
        with open(options.module, "rb") as file:
            module = file.read()
        host = self.path("host")
        installed = self.path("installed")
        write(installed, {"Modules/Plugin/Yawkeep.dll": module})
        for name, folder, first, second in (
                ("--host", host, ["--host", host, "--module", options.module],
                 # The same folder, spelt another way.
                 ["--host", os.path.join(host, "..", "host"), "--module", options.module]),
                ("installed", installed, [], [])):
            with self.subTest(folder=name):
                process, output = self.start_long_run(folder, first, cwd=installed)
                before = snapshot(folder)
                result = self.run_host(second, cwd=installed)
                self.assertRefused(result, "another run of the stand-in host is using it")
                self.assertEqual(snapshot(folder), before)
                self.assertIsNone(process.poll(), "the first run did not go on")
                self.assertEqual(self.stop(process, output, "Ctrl+C")[0], 130)


def main():
    global options
    # A module that crashes in a callback, and a scenario that makes it crash after the run has
    # loaded the sound library.
    options, rest = read_options(sys.argv, ("--crashing-module", "--crashing-scenario"))
    FolderCase.scratch = options.scratch
    main_in_scratch(options.scratch, [sys.argv[0], *rest])


if __name__ == "__main__":
    main()
