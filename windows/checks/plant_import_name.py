#!/usr/bin/env python3
"""Copies a DLL with one imported function's name replaced by another, in place.

    plant_import_name.py DLL NAME PLANTED_NAME OUTPUT

The import table holds each name once, ended by a zero byte; PLANTED_NAME, no longer than
NAME, takes its place there, the rest filled with zero bytes, and nothing else of the file
changes. The copy is the DLL as it would be had the module declared
that function under PLANTED_NAME, for showing that the checks of the DLL's imports catch it.
"""

import sys


def plant(image, name, planted):
    slot = name.encode() + b"\0"
    if image.count(slot) != 1:
        sys.exit(f"{name} is not in the DLL exactly once")
    replacement = planted.encode() + b"\0"
    if len(replacement) > len(slot):
        sys.exit(f"{planted} is longer than {name}")
    at = image.index(slot)
    return image[:at] + replacement.ljust(len(slot), b"\0") + image[at + len(slot):]


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    dll, name, planted, output = sys.argv[1:]
    with open(dll, "rb") as file:
        image = file.read()
    with open(output, "wb") as file:
        file.write(plant(image, name, planted))


if __name__ == "__main__":
    main()
