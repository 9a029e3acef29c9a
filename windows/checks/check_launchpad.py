#!/usr/bin/env python3
"""The Launchpad entry of a plug-in DLL, read as the Launchpad reads it, checked whole.

The reader program (launchpad_strings.exe, run under Wine) loads the DLL as a data file and
prints strings 1000 and 1001 with the lengths that LoadString returned. The description must
be the expected text exactly, its lines joined by "\\r\\n", "<version>" replaced by the
FileVersion of the DLL's version resource and "<report>" by where the build sends a pilot to
report a problem; the category must be the expected one. Neither may fill its buffer:
LoadString cuts a longer string to the buffer's size less one.

    check_launchpad.py --windres WINDRES --description FILE --report TEXT --category TEXT DLL \\
        -- READER...
"""

import argparse
import difflib
import re
import subprocess
import sys
import tempfile

DESCRIPTION, CATEGORY = 1000, 1001
BUFFER_SIZES = {DESCRIPTION: 1024, CATEGORY: 256}
VERSION_MARK = "<version>"
REPORT_MARK = "<report>"


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n", "\\": "\\"}[m.group(1)], text)


def read_strings(reader, dll):
    """The strings of the DLL by id, each as (length returned, text)."""
    # Into a file, not a pipe: Wine's background processes hold on to a pipe for seconds after
    # the program has exited.
    with tempfile.TemporaryFile(mode="w+") as file:
        subprocess.run(reader + [dll], check=True, stdout=file)
        file.seek(0)
        output = file.read()
    strings = {}
    for line in output.splitlines():
        number, length, text = line.split(" ", 2)
        strings[int(number)] = (int(length), unescape(text))
    return strings


def resource_version(windres, dll):
    """The text version of the DLL's version resource, or None."""
    resource = subprocess.run([windres, "-i", dll, "-O", "rc"], check=True,
                              stdout=subprocess.PIPE, text=True).stdout
    match = re.search(r'VALUE "FileVersion", "([^"]*)"', resource)
    return match.group(1) if match else None


def expected_description(path, version, report):
    with open(path, encoding="utf-8") as file:
        lines = file.read().rstrip("\n").split("\n")
    if VERSION_MARK not in lines[0]:
        sys.exit(f"{path}: the first line must name the version as {VERSION_MARK}")
    if not any(REPORT_MARK in line for line in lines):
        sys.exit(f"{path}: a line must say where to report a problem, as {REPORT_MARK}")
    return "\r\n".join(lines).replace(VERSION_MARK, version).replace(REPORT_MARK, report)


def problems(strings, expected):
    """What is wrong with each string, as lines of text."""
    found = []
    for number, text in expected.items():
        length, read = strings.get(number, (0, ""))
        size = BUFFER_SIZES[number]
        if length == 0:
            found.append(f"no string {number}")
            continue
        if length >= size - 1:
            found.append(f"string {number} fills its buffer of {size}: LoadString may have cut it")
        if length != len(read):
            found.append(f"string {number}: LoadString returned {length}, but {len(read)} "
                         "characters came through")
        if read != text:
            found.append(f"string {number} is not the expected text:")
            found.extend(difflib.unified_diff(text.split("\r\n"), read.split("\r\n"), "expected",
                                              "in the DLL", lineterm=""))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--windres", required=True)
    parser.add_argument("--description", required=True, help="the expected text of string 1000")
    parser.add_argument("--report", required=True,
                        help="where the description sends a pilot to report a problem")
    parser.add_argument("--category", required=True, help="the expected text of string 1001")
    parser.add_argument("dll")
    parser.add_argument("reader", nargs="+", help="the reader program, with Wine before it")
    args = parser.parse_args()

    version = resource_version(args.windres, args.dll)
    if version is None:
        sys.exit(f"{args.dll} has no FileVersion in its version resource")
    expected = {DESCRIPTION: expected_description(args.description, version, args.report),
                CATEGORY: args.category}
    found = problems(read_strings(args.reader, args.dll), expected)
    if found:
        print("\n".join(found))
        return 1
    for number in expected:
        print(f"string {number}: {len(expected[number])} characters, as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
