#!/usr/bin/env python3
"""Checks that the repository's documents point at what is there.

    documents_test.py ROOT REPORT_PLACE [unittest arguments]

The README, CONTRIBUTING.md, the changelog and the documents in doc/ send their readers to files:
by links, and by paths in code spans (`tools/fly/`, `packaging/tests/try_voice.py`). When a file
moves, every link to it and every path that names it must follow. And the README sends a pilot
to report a problem where the build's guide and Launchpad description do: REPORT_PLACE.
"""

import os
import re
import sys
import tempfile
import unittest

root = None
report_place = None

LINK = re.compile(r"\]\(([^)#\s]+)(?:#[^)]*)?\)")
CODE = re.compile(r"`([^`\s]+)`")
# A path with a placeholder or a pattern in it names no one file.
PLACEHOLDER = re.compile(r"[<>*{}]|NAME|STAGE")
# Made by the builds, never in the repository.
BUILT = {"build", "dist"}


def documents(tree):
    """The documents of a tree, relative to it."""
    names = [name for name in ("README.md", "CONTRIBUTING.md", "CHANGELOG.md")
             if os.path.isfile(os.path.join(tree, name))]
    folder = os.path.join(tree, "doc")
    if os.path.isdir(folder):
        names += sorted(os.path.join("doc", name) for name in os.listdir(folder)
                        if name.endswith(".md"))
    return names


def section(text, heading):
    """The text under a Markdown heading of the second level, up to the next one, its line
    breaks and runs of spaces each one space."""
    start = text.index(f"\n## {heading}\n")
    end = text.find("\n## ", start + 1)
    return " ".join(text[start:end if end >= 0 else len(text)].split())


def broken_links(tree, document):
    """The targets of the document's relative links that are not in the tree."""
    with open(os.path.join(tree, document), encoding="utf-8") as file:
        text = file.read()
    base = os.path.dirname(os.path.join(tree, document))
    return [target for target in LINK.findall(text)
            if "://" not in target and not os.path.exists(os.path.join(base, target))]


def missing_paths(tree, document):
    """The paths in the document's code spans that lie in one of the tree's folders and are
    not there. Paths are taken from the tree's root, as the documents' commands run."""
    with open(os.path.join(tree, document), encoding="utf-8") as file:
        text = file.read()
    folders = {name for name in os.listdir(tree)
               if os.path.isdir(os.path.join(tree, name)) and name not in BUILT}
    return [path for path in CODE.findall(text)
            if "/" in path and path.split("/")[0] in folders and not PLACEHOLDER.search(path)
            and not os.path.exists(os.path.join(tree, path))]


class Documents(unittest.TestCase):
    def test_there_are_documents_to_check(self):
        self.assertIn("README.md", documents(root))
        self.assertIn("CONTRIBUTING.md", documents(root))

    def test_every_link_names_a_file_of_the_repository(self):
        for document in documents(root):
            with self.subTest(document=document):
                self.assertEqual(broken_links(root, document), [])

    def test_every_path_in_code_names_a_file_of_the_repository(self):
        for document in documents(root):
            with self.subTest(document=document):
                self.assertEqual(missing_paths(root, document), [])

    def test_readme_sends_a_pilot_where_the_guide_and_the_launchpad_do(self):
        with open(os.path.join(root, "README.md"), encoding="utf-8") as file:
            reporting = section(file.read(), "Reporting a problem")
        self.assertIn(f"Report a problem on {report_place}.", reporting)

    def test_checks_find_what_moved(self):
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, "doc"))
            os.makedirs(os.path.join(tree, "tools", "fly"))
            with open(os.path.join(tree, "doc", "rig.md"), "w", encoding="utf-8") as file:
                file.write("[here](../tools/fly/) [gone](old.md) [web](https://example.org/x)\n"
                           "`tools/fly/` `tools/gone.cpp` `build/linux/x` `tools/<name>`\n"
                           "`Modules/Plugin/Yawkeep.dll`\n")
            self.assertEqual(documents(tree), ["doc/rig.md"])
            self.assertEqual(broken_links(tree, "doc/rig.md"), ["old.md"])
            self.assertEqual(missing_paths(tree, "doc/rig.md"), ["tools/gone.cpp"])


if __name__ == "__main__":
    root, report_place = sys.argv[1:3]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])
