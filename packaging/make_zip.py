#!/usr/bin/env python3
"""Zips an install tree into the release package, the same bytes from the same files.

    make_zip.py TREE OUTPUT.zip

Every file below TREE becomes one entry, named by its path relative to TREE with forward
slashes, so that unpacking the zip into the simulator's folder puts each file where the tree
had it. Nothing of the files' life on this machine reaches the zip: the entries are sorted by
name, all carry the same time stamp and file mode, and no entry has an extra field. Folders get
no entries of their own; unpacking creates them.
"""

import os
import sys
import zipfile

# The earliest time a zip entry can hold (1980-01-01 00:00:00).
FIXED_DATE_TIME = (1980, 1, 1, 0, 0, 0)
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


def entry_for(name):
    info = zipfile.ZipInfo(name, date_time=FIXED_DATE_TIME)
    info.create_system = UNIX
    info.external_attr = FILE_MODE << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def make_zip(tree, output):
    names = tree_files(tree)
    if not names:
        raise SystemExit(f"{tree}: nothing to package")
    # Written beside the output and renamed at the end, so that a failed run leaves no zip.
    partial = output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in names:
            with open(os.path.join(tree, name), "rb") as file:
                data = file.read()
            archive.writestr(entry_for(name), data, compresslevel=COMPRESS_LEVEL)
    os.replace(partial, output)


def main(argv):
    if len(argv) != 3:
        raise SystemExit(f"usage: {argv[0]} TREE OUTPUT.zip")
    tree, output = argv[1], argv[2]
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    make_zip(tree, output)


if __name__ == "__main__":
    main(sys.argv)
