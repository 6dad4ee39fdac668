#!/usr/bin/env python3
"""The layer check on a small tree (fixture/) whose faults are known, line by line."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "tools", "check_layers.py")
FIXTURE = os.path.join(HERE, "fixture")


def check(root):
    run = subprocess.run([sys.executable, SCRIPT, "--root", root],
                         capture_output=True, text=True, check=False)
    problems = [line for line in run.stdout.splitlines() if not line.startswith("layers:")]
    return run.returncode, problems


class FixtureTree(unittest.TestCase):
    # Every fault of the fixture: where, and a word of why. Every other include there is one the
    # rules allow (own layer, lower layer, plain name, a helper at or below the suite's level,
    # a lower library of an ordered layer, a private header from its own or a named folder or a
    # test, any layer from the host), so it must not be reported.
    EXPECTED = [
        ("src/base/Clock.h:3", "is in platform, above base"),
        ("src/runtime/Paths.h:3", "is in src/design, above src/runtime"),  # one floor, in order
        ("src/script-engine/core/Hook.h:3",                              # ordered libraries
         "is in src/script-engine/parser, above src/script-engine/core"),
        ("src/script-engine/parser/Parser.h:4",                          # private headers
         "is private to src/ui/ and src/controls/; src/script-engine/parser does not"),
        ("src/ui/Edits.h:3", "is private to src/platform/; src/ui does not"),
        ("src/ui/Forms.h:3", "is in host-contract, above ui"),                     # a generated header
        ("src/ui/Forms.h:4", '"widgets" is not a layer folder'),
        ("host/Main.cpp:1", "is private to src/ui/ and src/controls/; the host does not"),
        ("host/Main.cpp:2", "is private to src/platform/; the host does not"),
        ("tests/base/Lists_test.cpp:3",                                  # through its .cpp
         "platform-level helper (support/WindowKit.h -> support/WindowKit.cpp -> "
         "platform/Window.h), above the base suite"),
        ("tests/platform/Window_test.cpp:3",
         "ui-level helper (support/FormKit.h -> ui/Forms.h), above the platform suite"),
        ("tests/platform/Window_test.cpp:4", "steps out of its folder"),
        ("tests/platform/Window_test.cpp:5", "the base suite's own file"),
        ("tests/ui/Forms_test.cpp:3", "is in host-contract, above the ui suite"),
    ]

    def test_reports_each_fault_and_nothing_else(self):
        code, problems = check(FIXTURE)
        self.assertEqual(code, 1)
        self.assertEqual([p.split(": ", 1)[0] for p in problems],
                         [where for where, _ in self.EXPECTED])
        for problem, (where, why) in zip(problems, self.EXPECTED):
            self.assertIn(why, problem, where)


class Document(unittest.TestCase):
    """The order in docs/architecture.md must be the one the check enforces."""

    def doc_problems(self, edit):
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "tree")
            shutil.copytree(FIXTURE, root)
            doc = os.path.join(root, "docs", "architecture.md")
            with open(doc, encoding="utf-8") as f:
                text = f.read()
            with open(doc, "w", encoding="utf-8") as f:
                f.write(edit(text))
            _, problems = check(root)
        return [p for p in problems if p.startswith("docs/")]

    def test_drift_is_reported(self):
        cases = [
            ("as stated", lambda t: t, None),
            ("two layers swapped", lambda t: t.replace("platform, data", "data, platform"),
             "docs/architecture.md:5: states the layers as base, data, platform"),
            ("a layer added", lambda t: t.replace("editor,", "editor, designer,"),
             "docs/architecture.md:5: states the layers as"),
            ("the line gone", lambda t: t.replace("Layers, lowest first:", "From the bottom:"),
             'docs/architecture.md:1: no line "Layers, lowest first: ..."'),
        ]
        for name, edit, expected in cases:
            with self.subTest(name):
                problems = self.doc_problems(edit)
                if expected is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(expected), problems[0])


if __name__ == "__main__":
    unittest.main()
