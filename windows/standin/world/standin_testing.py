"""What the tests of the stand-in host share: running it under Wine, and the folders it runs in.

The tests run HOST, the stand-in Orbiter.exe under Wine (a command line that ends in
Orbiter.exe), with arguments of their own, each in a folder of its own below a scratch folder.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest


def write(folder, files):
    """Writes each file, by its path below the folder, with its bytes."""
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(data)


def snapshot(folder):
    """Every entry below the folder: a file's bytes, None for a folder."""
    entries = {}
    for parent, folders, files in os.walk(folder):
        for name in folders:
            entries[os.path.relpath(os.path.join(parent, name), folder)] = None
        for name in files:
            path = os.path.join(parent, name)
            with open(path, "rb") as file:
                entries[os.path.relpath(path, folder)] = file.read()
    return entries


def text_of(file):
    file.seek(0)
    return file.read().decode(errors="replace")


def run(command, cwd=None, env=None, stdout=None):
    """Runs the command; its status, standard output and standard error. Files, not pipes:
    Wine's background processes hold on to inherited pipes for seconds after the program has
    exited. Standard output goes to the file given, which then reads as empty, or to one of its
    own."""
    with tempfile.TemporaryFile() as output, tempfile.TemporaryFile() as errors:
        process = subprocess.Popen(command, cwd=cwd, env=env, stdout=stdout or output,
                                   stderr=errors)
        try:
            returncode = process.wait()
        except KeyboardInterrupt:
            # The host, interrupted as well, takes away what it made: it is given the time.
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
            raise
        return subprocess.CompletedProcess(command, returncode, text_of(output), text_of(errors))


# The tmpfs mounts that the tests have made and not yet taken away: an interrupted run takes them
# away before it removes the scratch folder.
mounted = []


def mount_tmpfs(folder, kib):
    """Mounts a tmpfs of the size at the folder, which is made if missing; False where mounting
    is not permitted (without root, or in a container that forbids it)."""
    os.makedirs(folder, exist_ok=True)
    try:
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={kib}k", "tmpfs", folder],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except OSError:
        return False
    if result.returncode != 0:
        return False
    mounted.append(folder)
    return True


def unmount(folder):
    """Takes a mount of mount_tmpfs away; lazily, should a process still hold a file there."""
    if folder not in mounted:
        return
    mounted.remove(folder)
    if subprocess.run(["umount", folder], stderr=subprocess.DEVNULL).returncode != 0:
        subprocess.run(["umount", "-l", folder])


def split_arguments(arguments):
    """The test's own arguments, and the host's command line after "--"."""
    if "--" not in arguments:
        raise SystemExit("no host after --")
    at = arguments.index("--")
    return arguments[:at], arguments[at + 1:]


def read_options(argv, optional=()):
    """The options of a test program of the stand-in host, from its command line: --module,
    --sound, --scenario, --scratch and the OPTIONAL ones, each made an absolute path; the host's
    command line after "--" as options.host; and the arguments left for unittest."""
    own, host = split_arguments(argv[1:])
    parser = argparse.ArgumentParser()
    for name in ("--module", "--sound", "--scenario", "--scratch"):
        parser.add_argument(name, required=True)
    for name in optional:
        parser.add_argument(name)
    options, rest = parser.parse_known_args(own)
    for name, value in vars(options).items():
        if value:
            setattr(options, name, os.path.abspath(value))
    options.host = host
    return options, rest


def main_in_scratch(scratch, argv):
    """Runs the tests of the program. Interrupted (Ctrl+C, or SIGTERM), the run takes away the
    mounts its tests made and removes the scratch folder with whatever they had made there, and
    exits with 130."""
    def stop(number, frame):
        raise KeyboardInterrupt

    signal.signal(signal.SIGTERM, stop)
    try:
        unittest.main(argv=argv)
    except KeyboardInterrupt:
        for folder in list(reversed(mounted)):
            unmount(folder)
        shutil.rmtree(scratch, ignore_errors=True)
        sys.exit(130)


class FolderCase(unittest.TestCase):
    """A test that works in a folder of its own below the scratch folder, which the test
    program's main sets before the tests run."""

    scratch = None

    def setUp(self):
        os.makedirs(self.scratch, exist_ok=True)
        self.folder = tempfile.mkdtemp(dir=self.scratch)
        self.addCleanup(shutil.rmtree, self.folder)

    def path(self, *names):
        return os.path.join(self.folder, *names)
