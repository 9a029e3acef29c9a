#!/usr/bin/env python3
"""What the stand-in host prints, and the paths it takes.

    command_line_test.py --module DLL --sound DIR --scenario FILE --scratch DIR
                         [unittest arguments] -- HOST [ARGUMENT]...

HOST runs the stand-in Orbiter.exe (under Wine). A Windows error is printed with what it means,
not as a bare code. --print-calls prints every callback, every call it made (the module's
look-ups and key reads among them) and the title of every case, as the calls come: a run keeps
no transcript, so that its memory does not grow with the scenario's length. A scenario, a
module, a sound folder and a host folder whose paths hold letters beyond ASCII are taken as any
other. A wrong command line (an empty path, what an unset variable gives, or a scenario that is
no file, among it) is refused with the status 2 and what is wrong with it, before anything is
touched; --help helps. A standard output that cannot take the result fails the run with the
status 1, named on standard error. The scenario should pass in a folder that the stand-in lays
out. Each case works in a folder of its own below the scratch folder.
"""

import os
import shutil
import struct
import sys
import unittest

from standin_testing import FolderCase, main_in_scratch, read_options, run, snapshot, write

options = None

# Beyond ASCII, and beyond any one of Windows's 8-bit code pages.
FOREIGN = "Zürich Łódź"


class Case(FolderCase):
    def scenario(self, name, text):
        write(self.folder, {name: text.encode()})
        return self.path(name)

    def run_host(self, arguments, cwd=None, locale=None, stdout=None):
        environment = None
        if locale:
            environment = {**os.environ, "LANG": locale, "LC_ALL": locale}
        return run([*options.host, *arguments], cwd=cwd, env=environment, stdout=stdout)

    def run_laid_out(self, scenario, *arguments, module=None, sound=None, host=None, locale=None,
                     stdout=None):
        return self.run_host(["--host", host or self.path("host"), "--module",
                              module or options.module, "--sound", sound or options.sound,
                              *arguments, scenario], locale=locale, stdout=stdout)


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


# The log of a session whose sound library lacks a routine.
ERR02_LOG = """\
log
  "Orbiter Sound Log Started"
  "*****************************"
  ""
  "ERR02= ConnectMFD: - Yawkeep_28_03_2013_ternvik - Unable to find routine, missing OrbiterSound 3.5 ?"
"""

# Two cases: the first with the sound library and the mode chord, the second without either.
TWO_CASES = """\
case the first: the library and the chord
sound complete id 3
vessel A slip 0.05
focus A
step 0.1
keys RCONTROL F11
step 0.5
log
  "Orbiter Sound Log Started"
  "*****************************"
  ""
  ""
case the second: no library
vessel B slip 0.1
focus B
step 0.1
close
  -
"""


def blocks(lines):
    """The printed lines as (line, [calls below it]) for every line that is not a call."""
    found = []
    for line in lines:
        if line.startswith("  ") and found:
            found[-1][1].append(line[2:])
        else:
            found.append((line, []))
    return found


class PrintedCalls(Case):
    def test_every_kind_of_call_and_every_case_title(self):
        result = self.run_laid_out(self.scenario("two.scn", TWO_CASES), "--print-calls")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        printed = blocks(result.stdout.splitlines())
        heads = [line for line, _ in printed]
        titles = [i for i, line in enumerate(heads) if line.startswith("case ")]
        self.assertEqual([heads[i] for i in titles],
                         ["case the first: the library and the chord", "case the second: no library"])
        for i in titles:
            self.assertEqual(heads[i + 1], "load", "a case's title comes before its load")
        first = dict(printed[titles[0]:titles[1]])
        second = dict(printed[titles[1]:])
        self.assertIn('GetModuleHandleA("OrbiterSound.dll") = OrbiterSound.dll',
                      first["opcPreStep(0.1)"])
        self.assertIn('GetProcAddress(OrbiterSound.dll, "GetMFDId") = found',
                      first["opcPreStep(0.1)"])
        self.assertIn("GetKeyState(RCONTROL) = down", first["opcPreStep(0.5)"])
        self.assertIn("GetKeyState(F11) = down", first["opcPreStep(0.5)"])
        self.assertIn('GetModuleHandleA("OrbiterSound.dll") = null', second["opcPreStep(0.1)"])
        self.assertIn("B.GetSlipAngle() = 0.1", second["opcPreStep(0.1)"])
        self.assertIn("opcCloseRenderViewport", second)
        self.assertEqual(heads[-1], "two.scn: passed")


def steps(count):
    """A scenario of one case that steps the count of times with the damper on, every step checked
    by nothing, each of them making the module's calls."""
    lines = ["case a long flight in Rcs", "sound complete id 3", "vessel A slip 0.05", "focus A",
             "step 0", "keys RCONTROL F11", "step 0.02", "keys"]
    lines += [f"step {0.04 + 0.02 * i:.2f}" for i in range(count)]
    # The log, for a case must check something.
    lines += ["log", '  "Orbiter Sound Log Started"', '  "*****************************"', '  ""',
              '  ""']
    return "\n".join(lines) + "\n"


# Measures the peak of the host's resident memory: the largest of the processes it waited for.
PEAK = """\
import resource, subprocess, sys
with open(sys.argv[1], "wb") as output:
    status = subprocess.run(sys.argv[3:], stdout=output, stderr=subprocess.STDOUT).returncode
with open(sys.argv[2], "w") as peak:
    peak.write(f"{status} {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}")
"""


class Memory(Case):
    # Held in memory, the transcripts of the two runs of --lowered-precision took some 0.8 KiB a
    # step: 200 000 steps peaked 146 MB above 20 000. The script itself takes some 90 bytes a step.
    def peak_kib(self, count):
        scenario = self.scenario(f"steps{count}.scn", steps(count))
        command = [*options.host, "--host", self.path(f"host{count}"), "--module", options.module,
                   "--sound", options.sound, "--print-calls", "--lowered-precision", scenario]
        output, peak = self.path(f"output{count}"), self.path(f"peak{count}")
        result = run([sys.executable, "-c", PEAK, output, peak, *command])
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(peak) as file:
            status, kib = (int(word) for word in file.read().split())
        with open(output, errors="replace") as file:
            lines = file.read().splitlines()
        self.assertEqual(status, 0, "\n".join(lines[-20:]))
        self.assertEqual(sum(line.startswith("opcPreStep(") for line in lines), count + 2)
        return kib

    def test_a_long_scenario_peaks_no_higher_than_its_script_makes_it(self):
        short, long = self.peak_kib(20_000), self.peak_kib(200_000)
        self.assertLess(long - short, 40 * 1024,
                        f"200 000 steps peaked at {long} KiB, 20 000 at {short} KiB")


class ForeignLetters(Case):
    def test_a_scenario_module_sound_folder_and_host_named_beyond_ascii(self):
        base = self.path(FOREIGN)
        os.makedirs(base)
        scenario = os.path.join(base, "ü.scn")
        shutil.copyfile(options.scenario, scenario)
        module = os.path.join(base, "Modul ø", "Yawkeep.dll")
        os.makedirs(os.path.dirname(module))
        shutil.copyfile(options.module, module)
        sound = os.path.join(base, "Klänge")
        shutil.copytree(options.sound, sound)
        # Wine reads the names of the Linux side in the locale's character set, so wine.sh runs
        # it in a UTF-8 locale whatever the caller's.
        for locale in (None, "C"):
            with self.subTest(locale=locale or "the caller's"):
                result = self.run_laid_out(scenario, module=module, sound=sound,
                                           host=os.path.join(base, "Wirt ß"), locale=locale)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("ü.scn: passed", result.stdout)

    def test_an_installed_folder_named_beyond_ascii(self):
        installed = self.path(FOREIGN, "Orbiter ü")
        with open(options.module, "rb") as file:
            write(installed, {"Modules/Plugin/Yawkeep.dll": file.read()})
        before = snapshot(installed)
        # The library lacks the entry point that would have the module load its voices.
        scenario = self.scenario("ü.scn", "case a run in a folder named beyond ASCII\n"
                                 "sound without GetMFDId id 3\nvessel A slip 0.05\nfocus A\n"
                                 "step 0.1\nstep 0.2\n" + ERR02_LOG)
        result = self.run_host(["--sound", options.sound, scenario], cwd=installed)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(snapshot(installed), before)

    def test_a_missing_scenario_is_named_as_it_is_spelt(self):
        missing = self.path(FOREIGN, "fehlt ü.scn")
        result = self.run_laid_out(missing)
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn(f"{FOREIGN}\\fehlt ü.scn: there is no such file", result.stderr)


USAGE = "usage: Orbiter.exe [--host DIR --module DLL]"


class BadArguments(Case):
    def test_a_wrong_command_line_is_refused_with_what_is_wrong(self):
        host, scenario = self.path("host"), options.scenario
        laid_out = ["--host", host, "--module", options.module]
        cases = [
            ("an empty --host", ["--host", "", "--module", options.module, scenario],
             "--host is empty"),
            ("an empty --module", ["--host", host, "--module", "", scenario], "--module is empty"),
            ("an empty --sound", [*laid_out, "--sound", "", scenario], "--sound is empty"),
            ("an empty scenario", [*laid_out, ""], "the scenario is empty"),
            ("--host without a value", ["--host"], "--host needs a value"),
            ("--module without --host", ["--module", options.module, scenario],
             "--module goes with --host"),
            ("--host without --module", ["--host", host, scenario], "--host needs --module"),
            ("two scenarios", [*laid_out, scenario, self.path("other.scn")],
             "one scenario at a time, not sound_connection.scn and other.scn"),
            ("--sound twice", [*laid_out, "--sound", options.sound, "--sound", options.sound,
                               scenario], "--sound is given twice"),
            ("--host twice", [*laid_out, "--host", self.path("other"), scenario],
             "--host is given twice"),
            ("an unknown option", [*laid_out, "--sounds", options.sound, scenario],
             "unknown option --sounds"),
            ("no scenario", laid_out, "no scenario given"),
        ]
        for name, arguments, words in cases:
            with self.subTest(case=name):
                result = self.run_host(arguments)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(f"Orbiter.exe: {words}", result.stderr)
                self.assertIn(USAGE, result.stderr)
                self.assertNotIn("exception", result.stdout + result.stderr)
                self.assertEqual(os.listdir(self.folder), [], "the command touched the folder")

    def test_a_scenario_that_is_no_file_is_refused_by_its_name_before_anything_is_touched(self):
        os.makedirs(self.path("scenarios"))
        cases = [
            ("a scenario that is not there", self.path("scenarios", "nowhere.scn"),
             "nowhere.scn: there is no such file"),
            ("a folder", self.path("scenarios"), "scenarios: it is a folder"),
        ]
        for name, scenario, words in cases:
            with self.subTest(case=name):
                before = snapshot(self.folder)
                result = self.run_laid_out(scenario)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn("Orbiter.exe: refusing the scenario Z:", result.stderr)
                self.assertIn(words, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(snapshot(self.folder), before, "the host folder was made")

    def test_a_sound_folder_that_is_not_there_is_refused_by_its_name(self):
        missing = self.path("no sound")
        result = self.run_laid_out(options.scenario, sound=missing)
        self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
        self.assertIn("refusing --sound", result.stderr)
        self.assertIn("no sound: there is no such folder", result.stderr)
        self.assertEqual(os.listdir(self.folder), [])

    def test_help_is_printed_with_the_status_0(self):
        for word in ("--help", "-h"):
            with self.subTest(option=word):
                result = self.run_host([word])
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn(USAGE, result.stdout)
                self.assertIn("--lowered-precision", result.stdout)
                self.assertIn("130 when interrupted", result.stdout)

    @unittest.skipIf(os.geteuid() == 0, "root writes into a read-only folder")
    def test_a_read_only_folder_is_named_where_the_write_failed(self):
        installed = self.path("installed")
        with open(options.module, "rb") as file:
            write(installed, {"Modules/Plugin/Yawkeep.dll": file.read()})
        plugins = os.path.join(installed, "Modules", "Plugin")
        os.chmod(plugins, 0o555)
        self.addCleanup(os.chmod, plugins, 0o755)
        scenario = self.scenario("sound.scn", "case a library\nsound complete id 3\n"
                                 "vessel A slip 0\nfocus A\nstep 0.1\n  -\n")
        result = self.run_host(["--sound", options.sound, scenario], cwd=installed)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("cannot write Z:" + plugins.replace("/", "\\") + "\\OrbiterSound.dll",
                      result.stdout)


class FullOutput(Case):
    def test_a_standard_output_that_cannot_take_the_result_fails_the_run(self):
        for arguments in ([], ["--print-calls"]):
            with self.subTest(arguments=arguments):
                # The same run, with somewhere to write to, passes.
                written = self.run_laid_out(options.scenario, *arguments)
                self.assertEqual(written.returncode, 0, written.stdout + written.stderr)
                self.assertIn("passed", written.stdout)
                with open("/dev/full", "wb") as full:
                    result = self.run_laid_out(options.scenario, *arguments, stdout=full)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("Orbiter.exe: cannot write standard output", result.stderr)


def main():
    global options
    options, rest = read_options(sys.argv)
    FolderCase.scratch = options.scratch
    main_in_scratch(options.scratch, [sys.argv[0], *rest])


if __name__ == "__main__":
    main()
