#!/usr/bin/env python3
"""Runs a host on the release package as a pilot installs it, and checks every wave it loads.

    run_packaged.py ZIP [FOLDER] [--beside FILE]... -- HOST [ARGUMENT]...

Unpacks the zip into FOLDER, which must not exist yet, or without FOLDER into a new temporary
folder that is removed after a run that passed and kept after one that failed. Copies each FILE
beside the unpacked tree (the host executable and the sound library, say, as they stand in a
pilot's simulator folder), then runs the host with that folder as its working directory. The
host must succeed, and its output must trace at least one wave load, through OrbiterSound or
through an XRSound engine:

    LoadMFDWaveOBSound3(3, 0, "Sound/Yawkeep/yawkeep_off.wav", 0) = 1
    LoadWav(0, "Sound/Yawkeep/yawkeep_off.wav", 7) = true

Every path so loaded must name a file of the unpacked tree, relative to FOLDER, exactly as the
sound library would look for it; a path that does not, or a host that fails, fails the run.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

# OrbiterSound's load (id, slot, file, flag) and the XRSound engine's (sound id, file, type).
WAVE_LOAD = re.compile(
    r'\b(?:LoadMFDWaveOBSound3\(-?\d+, -?\d+|LoadWav\(-?\d+), (?:"([^"]*)"|null), -?\d+\)')


def unpack(package, folder):
    os.makedirs(folder, exist_ok=True)
    with zipfile.ZipFile(package) as archive:
        archive.extractall(folder)


def loaded_waves(output):
    """The path of every wave load the host traced, None for a null path, in the trace's order."""
    return [match.group(1) for match in WAVE_LOAD.finditer(output)]


def missing_from(folder, path):
    """Why the sound library would not find the path in the folder; None when it would."""
    if path is None:
        return "a null path"
    target = os.path.realpath(os.path.join(folder, path))
    if os.path.commonpath([target, os.path.realpath(folder)]) != os.path.realpath(folder):
        return f"{path}: outside the package"
    if not os.path.isfile(target):
        return f"{path}: not in the package"
    return None


def run(package, folder, beside, host):
    unpack(package, folder)
    for file in beside:
        shutil.copy2(file, folder)
    result = subprocess.run(host, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, errors="replace")
    sys.stdout.write(result.stdout)
    faults = []
    if result.returncode != 0:
        faults.append(f"the host exited with {result.returncode}")
    waves = loaded_waves(result.stdout)
    if not waves:
        faults.append("the host traced no wave load")
    # A path the output names more than once (in a failure report, say) is one fault.
    faults += filter(None, (missing_from(folder, path) for path in dict.fromkeys(waves)))
    return faults


def main():
    parser = argparse.ArgumentParser(description="Runs a host on the unpacked release package.")
    parser.add_argument("package")
    parser.add_argument("folder", nargs="?")
    parser.add_argument("--beside", action="append", default=[])
    # Everything after the first "--" is the host's command line, untouched.
    own = sys.argv[1:]
    host = []
    if "--" in own:
        host = own[own.index("--") + 1:]
        own = own[:own.index("--")]
    arguments = parser.parse_args(own)
    if not host:
        parser.error("no host to run")
    folder = arguments.folder
    if folder is None:
        folder = tempfile.mkdtemp(prefix="yawkeep-package-")
    elif os.path.lexists(folder):
        parser.error(f"{folder} exists already: the package must go into a fresh folder")
    faults = run(arguments.package, folder, arguments.beside, host)
    for fault in faults:
        print(f"packaged run: {fault}", file=sys.stderr)
    if faults:
        print(f"packaged run: the unpacked package stays in {folder}", file=sys.stderr)
    elif arguments.folder is None:
        shutil.rmtree(folder)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
