#!/usr/bin/env python3
"""Writes the time the sources were last changed, which the release package's entries carry.

    source_date.py SOURCE_TREE OUTPUT

The time is SOURCE_DATE_EPOCH when it is set, as reproducible builds agree; else the commit
time of the source tree's last commit; else, for sources outside a git repository, a fixed
time. It is written as whole seconds since 1970-01-01 UTC, and only when it differs from what
OUTPUT holds already, so that the package is made again when the time changes and only then.
"""

import os
import subprocess
import sys

# The earliest time a zip entry can hold, 1980-01-01 00:00:00 UTC.
FALLBACK = 315532800


def source_date(tree):
    if os.environ.get("SOURCE_DATE_EPOCH"):
        text = os.environ["SOURCE_DATE_EPOCH"]
        if not text.isdigit():
            raise SystemExit(f"SOURCE_DATE_EPOCH is \"{text}\", not whole seconds")
        return int(text)
    try:
        committed = subprocess.run(["git", "-C", tree, "log", "-1", "--format=%ct"],
                                   capture_output=True, text=True)
    except FileNotFoundError:
        return FALLBACK
    if committed.returncode != 0 or not committed.stdout.strip().isdigit():
        return FALLBACK
    return int(committed.stdout)


def main(argv):
    if len(argv) != 3:
        raise SystemExit(f"usage: {argv[0]} SOURCE_TREE OUTPUT")
    tree, output = argv[1], argv[2]
    text = f"{source_date(tree)}\n"
    try:
        with open(output, encoding="ascii") as file:
            if file.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(output, "w", encoding="ascii") as file:
        file.write(text)


if __name__ == "__main__":
    main(sys.argv)
