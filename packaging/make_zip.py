#!/usr/bin/env python3
"""Zips an install tree into the release package, the same bytes from the same files.

    make_zip.py [--source-date FILE] TREE OUTPUT.zip

Every file below TREE becomes one entry, named by its path relative to TREE with forward
slashes, so that unpacking the zip into the simulator's folder puts each file where the tree
had it. Nothing of the files' life on this machine reaches the zip: the entries are sorted by
name, all carry the same file mode, and no entry has an extra field. Folders get no entries of
their own; unpacking creates them.

Every entry is dated from the sources instead: FILE holds the time they were last changed, in
seconds since 1970 (as source_date.py writes it). A zip entry holds a date and time of day
without a time zone, which unpacking takes as local time; the entries hold that time in UTC, so
that the same sources give the same zip wherever it is made. The entry's time has two seconds'
resolution and covers 1980 to 2107: an odd second is rounded down, and a time outside the range
is moved to its nearer end. Without FILE every entry is dated 1980-01-01 00:00:00.
"""

import argparse
import os
import time
import zipfile

# The earliest time a zip entry can hold (1980-01-01 00:00:00) and the latest.
EARLIEST = 315532800
LATEST = 4354819198
# A plain file, readable by everyone, as a Unix-made zip records it.
FILE_MODE = 0o100644
UNIX = 3
COMPRESS_LEVEL = 9


def tree_files(tree):
    """The entry name of every file below the tree, sorted."""
    names = []
    for folder, _, files in os.walk(tree):
        for file in files:
            path = os.path.join(folder, file)
            names.append(os.path.relpath(path, tree).replace(os.sep, "/"))
    return sorted(names)


def entry_date_time(seconds):
    """The date and time of day (UTC) that an entry dated at a time since 1970 holds."""
    year, month, day, hour, minute, second = time.gmtime(min(max(seconds, EARLIEST), LATEST))[:6]
    return year, month, day, hour, minute, second - second % 2


def read_source_date(path):
    with open(path, encoding="ascii") as file:
        text = file.read().strip()
    if not text.isdigit():
        raise SystemExit(f"{path}: \"{text}\" is no time in whole seconds")
    return int(text)


def entry_for(name, date_time):
    info = zipfile.ZipInfo(name, date_time=date_time)
    info.create_system = UNIX
    info.external_attr = FILE_MODE << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def make_zip(tree, output, date_time):
    names = tree_files(tree)
    if not names:
        raise SystemExit(f"{tree}: nothing to package")
    # Written beside the output and renamed at the end, so that a failed run leaves no zip.
    partial = output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in names:
            with open(os.path.join(tree, name), "rb") as file:
                data = file.read()
            archive.writestr(entry_for(name, date_time), data, compresslevel=COMPRESS_LEVEL)
    os.replace(partial, output)


def main():
    parser = argparse.ArgumentParser(description="Zips an install tree into the release package.")
    parser.add_argument("--source-date", metavar="FILE",
                        help="file holding the time the sources were last changed")
    parser.add_argument("tree")
    parser.add_argument("output")
    arguments = parser.parse_args()
    seconds = read_source_date(arguments.source_date) if arguments.source_date else EARLIEST
    os.makedirs(os.path.dirname(os.path.abspath(arguments.output)), exist_ok=True)
    make_zip(arguments.tree, arguments.output, entry_date_time(seconds))


if __name__ == "__main__":
    main()
