#!/usr/bin/env python3
"""A --host folder on a disk that fills up part way: the run stops with the status 1 and names
the file it could not write, every copy it makes is checked whole, and what the run made is
removed or listed, so that the next run, with room, takes the folder.

    full_disk_test.py --module DLL --sound DIR --scenario FILE --scratch DIR
                      [unittest arguments] -- HOST [ARGUMENT]...

HOST runs the stand-in Orbiter.exe (under Wine); the scenario must pass with --host, and load
the stand-in OrbiterSound.dll. Each case mounts a small tmpfs of its own below the scratch folder
and fills it with a file of its own, up to the room that the case leaves there: none for the
list of the stand-in's files, part of the module, part of the sound library. Mounting takes
root: where it is not permitted, the program exits with 77, which the build's test takes as
skipped. Every mount is taken away after its case, and when the program is interrupted.
"""

import os
import sys
import unittest

from standin_testing import (FolderCase, main_in_scratch, mount_tmpfs, read_options, run,
                             snapshot, unmount)

options = None

# The status with which the program tells ctest that it skipped every case.
SKIPPED = 77

LIST_NAME = "Yawkeep stand-in host.txt"
PAGE = os.sysconf("SC_PAGE_SIZE")


def pages(size):
    """The pages of a tmpfs that a file of the size takes."""
    return -(-size // PAGE)


def free_bytes(folder):
    status = os.statvfs(folder)
    return status.f_bavail * status.f_frsize


def fill(disk, room):
    """Fills the disk with a file of its own until the room, in bytes, is left."""
    size = free_bytes(disk) - room
    with open(os.path.join(disk, "filler"), "wb") as file:
        while size > 0:
            size -= file.write(b"\0" * min(size, 1 << 20))


def libraries():
    """Every stand-in library below the sound folder, by its file name: the bytes of each kind."""
    found = {}
    for parent, _, files in os.walk(options.sound):
        for name in files:
            with open(os.path.join(parent, name), "rb") as file:
                found.setdefault(name, []).append(file.read())
    return found


class FullDisk(FolderCase):
    def run_in(self, host):
        return run([*options.host, "--host", host, "--module", options.module, "--sound",
                    options.sound, options.scenario])

    def assertNothingCutShort(self, host):
        """Every library in the folder is whole: the module as it was given, a sound library as
        one of its kinds."""
        with open(options.module, "rb") as file:
            whole = {"Yawkeep.dll": [file.read()]}
        whole.update(libraries())
        for path, data in snapshot(host).items():
            name = os.path.basename(path)
            if data is not None and name.endswith(".dll"):
                self.assertTrue(data in whole.get(name, []),
                                f"{path}, of {len(data)} bytes, is not a whole copy")

    def test_a_run_that_runs_out_of_room_leaves_the_folder_to_the_next_run(self):
        module = pages(os.path.getsize(options.module))
        sound = pages(max(len(data) for data in libraries()["OrbiterSound.dll"]))
        xrsound = pages(max(len(data) for data in libraries()["XRSound.dll"]))
        # The list takes a page, as does the log.
        whole_run = 1 + module + sound + xrsound + 1
        cases = [
            ("no room for the list", 0, LIST_NAME),
            ("room for half the module", 1 + module // 2, "Yawkeep.dll"),
            ("room for all of the module but its last page", 1 + module - 1, "Yawkeep.dll"),
            ("room for half the sound library", 1 + module + xrsound + 1 + sound // 2,
             "OrbiterSound.dll"),
        ]
        for name, room, named in cases:
            with self.subTest(case=name):
                disk = self.path(name)
                self.assertTrue(mount_tmpfs(disk, 2 * whole_run * PAGE // 1024))
                self.addCleanup(unmount, disk)
                fill(disk, room * PAGE)
                host = os.path.join(disk, "host")
                result = self.run_in(host)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn("cannot write", result.stdout)
                self.assertIn(named, result.stdout)
                self.assertNotIn("error 193", result.stdout)
                self.assertNothingCutShort(host)
                os.remove(os.path.join(disk, "filler"))
                result = self.run_in(host)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertNothingCutShort(host)
                unmount(disk)


def main():
    global options
    options, rest = read_options(sys.argv)
    probe = os.path.join(options.scratch, "mount probe")
    mountable = mount_tmpfs(probe, 64)
    unmount(probe)
    os.rmdir(probe)
    if not mountable:
        print("skipped: no tmpfs can be mounted here (it takes root)")
        sys.exit(SKIPPED)
    FolderCase.scratch = options.scratch
    main_in_scratch(options.scratch, [sys.argv[0], *rest])


if __name__ == "__main__":
    main()
