#!/usr/bin/env python3
"""Checks the layering of the source tree: no folder includes a folder above it.

Reads every #include under src/, host/ and tests/ of a source tree and reports each one that
breaks the rules below as "file:line: what and why"; exits 1 when there is any.

  - A file in src/<layer>/ includes "<layer>/X.h" only for layers at or below its own; a file
    directly in src/ (the module, which links every library) includes any layer.
  - A test in tests/<layer>/ includes src headers of layers at or below its own, its own folder's
    helpers by plain name, and "support/X.h" only when that helper's level is at or below its
    own. A helper's level is the highest layer it includes, following the helpers it includes
    and the code file of the same name beside it. A test never includes another suite's files.
  - host/ and tests/host include any layer.
  - A generated header ("design/X.idl.h") counts as its folder's layer; a folder that is not a
    layer is an error.
  - Inside a layer whose folders are ordered (SUBLAYERS: the script engine's sub-folders, and the
    folders that share the floor of the host contract), a file of one folder includes only the
    folders at or below its own; tests of the layer include any of them.
  - A header whose opening comment says "Private to src/X/." (or "Private to src/X/ and src/Y/.")
    is included only from its own folder and the folders named (with their sub-folders), and
    from tests; never from host/ or any other src folder.

The order is LAYERS below; docs/architecture.md states it too (its line "Layers, lowest first:
base, platform, ..."), and the check fails when the two differ.
"""

import argparse
import os
import re
import sys

# Lowest first. Folders in one entry share a level: components/editor belongs to components and
# bindings/controls to bindings, and the host contract, the runtime routines, the server framework,
# design data, the control library, soft devices and the FPGA flows stand side by side on one floor
# (their order among themselves is in SUBLAYERS).
LAYERS = [
    ("base",),
    ("platform",),
    ("data",),
    ("ui",),
    ("dbui",),
    ("components", "components/editor", "components/grid", "components/designer"),
    ("host-contract", "runtime", "server", "design", "controls", "softdevices", "fpga"),
    ("script-engine", "script-engine/core", "script-engine/parser", "script-engine/bridge",
     "script-engine/pascal", "script-engine/hosting", "script-engine/scripter"),
    ("editor",),
    ("instruments",),
    ("module",),
    ("bindings", "bindings/controls"),
]

# The libraries of one layer, lowest first; folders in one entry share a place. The script engine's
# folder itself holds only its start-up header.
SUBLAYERS = [
    ("host-contract",),
    ("runtime",),
    ("server",),
    ("design", "controls"),
    ("softdevices",),
    ("fpga",),
    ("script-engine", "script-engine/core"),
    ("script-engine/parser",),
    ("script-engine/bridge",),
    ("script-engine/pascal",),
    ("script-engine/hosting",),
    ("script-engine/scripter",),
]
SUBLEVEL = {folder: level for level, group in enumerate(SUBLAYERS) for folder in group}

TOP = len(LAYERS)  # the host, and the module file directly in src/
LEVEL = {folder: level for level, group in enumerate(LAYERS) for folder in group}

# Test folders that are not named after a layer: their level (None: not scanned).
OTHER_SUITES = {
    "host": TOP,
    "tools": LEVEL["base"],  # the declaration compiler's output, built on base
    "layers": None,          # this check's own fixture trees
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
PRIVATE = re.compile(r"Private to ([^.]*)\.")
PRIVATE_FOLDER = re.compile(r"src/([\w\-/]+?)/?(?=[\s,)]|$)")
DOC = "docs/architecture.md"
DOC_SENTENCE = "Layers, lowest first:"


def level_name(level, folder=None):
    """The layer's name; on a floor of several folders, the folder's own (when it is known)."""
    if level >= TOP:
        return "the host"
    if folder and len(tops(level)) > 1:
        return folder.split("/")[0]
    return " + ".join(tops(level))


def tops(level):
    """The folders of a layer directly under src/ (its sub-folders belong to them)."""
    return [f for f in LAYERS[level] if "/" not in f]


class Checker:
    def __init__(self, root):
        self.root = root
        self.problems = []
        self.files = 0
        self.support_levels = {}
        self.private_to = {}

    def report(self, path, line, what):
        self.problems.append(f"{os.path.relpath(path, self.root)}:{line}: {what}")

    # -- reading -------------------------------------------------------------------------------

    @staticmethod
    def includes(path):
        """(line, name) of the project's includes: every quoted one, and angled ones whose
        first folder is the project's."""
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, text in enumerate(f, 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                quoted, name = m.group(1) == '"', m.group(2).strip()
                head = name.split("/", 1)[0]
                if quoted or head in LEVEL or head in ("support", "tests"):
                    yield number, name

    def sources(self, folder):
        for dirpath, dirnames, filenames in os.walk(folder):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.join(dirpath, name)

    @staticmethod
    def folder_of(name):
        """The folder part of an include name ("" for a plain name)."""
        return name.rsplit("/", 1)[0] if "/" in name else ""

    # -- support helpers -----------------------------------------------------------------------

    def support_level(self, file_name, seen=()):
        """(level, chain) of a support helper: the highest layer it reaches and how."""
        if file_name in self.support_levels:
            return self.support_levels[file_name]
        support = os.path.join(self.root, "tests", "support")
        files = [os.path.join(support, file_name)]
        stem, ext = os.path.splitext(file_name)
        if ext in (".h", ".hpp"):
            files.append(os.path.join(support, stem + ".cpp"))
        best = (0, [])
        for path in files:
            if not os.path.isfile(path):
                continue
            via = [] if path == files[0] else ["support/" + os.path.basename(path)]
            for _, name in self.includes(path):
                folder = self.folder_of(name)
                if folder in LEVEL:
                    found = (LEVEL[folder], [name])
                elif folder in ("", "support"):
                    inner = name.rsplit("/", 1)[-1]
                    if inner in seen or inner == file_name or \
                            not os.path.isfile(os.path.join(support, inner)):
                        continue
                    level, chain = self.support_level(inner, seen + (file_name,))
                    found = (level, ["support/" + inner] + chain)
                else:
                    continue  # reported where the helper itself is checked
                if found[0] > best[0]:
                    best = (found[0], via + found[1])
        self.support_levels[file_name] = best
        return best

    def private_folders(self, name):
        """The src folders a header is private to, besides its own (None: not private)."""
        if name not in self.private_to:
            folders = None
            path = os.path.join(self.root, "src", *name.split("/"))
            if os.path.isfile(path):
                comment = []
                with open(path, encoding="utf-8", errors="replace") as f:
                    for text in f:
                        text = text.strip()
                        if not text.startswith("//"):
                            break
                        comment.append(text.lstrip("/").strip())
                m = PRIVATE.search(" ".join(comment))
                if m:
                    folders = [f.rstrip("/") for f in PRIVATE_FOLDER.findall(m.group(1))]
            self.private_to[name] = folders
        return self.private_to[name]

    # -- rules ---------------------------------------------------------------------------------

    def check_private(self, path, line, name, own_folder):
        """A private header is included only from its own folder and the folders it names;
        own_folder is the including file's src folder (None for the host)."""
        folder = self.folder_of(name)
        if folder not in LEVEL:
            return
        allowed = self.private_folders(name)
        if allowed is None:
            return
        allowed = [folder] + [f for f in allowed if f != folder]
        if own_folder is not None and any(own_folder == f or own_folder.startswith(f + "/")
                                          for f in allowed):
            return
        where = "the host" if own_folder is None else "src/" if own_folder == "." else f"src/{own_folder}"
        self.report(path, line, f'"{name}" is private to '
                    f'{" and ".join("src/" + f + "/" for f in allowed)}; {where} does not include it')

    def check_name(self, path, line, name, own_level, suite=None, own_folder=None):
        """Checks one include of a file at own_level; suite is the test folder, if any, and
        own_folder the src folder of a source file."""
        parts = name.split("/")
        folder = self.folder_of(name)
        if any(p in (".", "..") for p in parts):
            self.report(path, line, f'"{name}" steps out of its folder with a relative path; '
                        'include headers by their folder ("base/X.h", "support/X.h")')
            return
        if parts[0] == "tests":
            self.report(path, line, f'"{name}" reaches into the test folders; '
                        'a file includes only src headers and shared helpers ("support/X.h")')
            return
        if folder == "":
            return  # its own folder's file, or one generated for its target
        if folder == "support":
            if suite is None:
                self.report(path, line, f'"{name}" is a test helper; only tests include them')
                return
            helper = parts[1]
            if not os.path.isfile(os.path.join(self.root, "tests", "support", helper)):
                self.report(path, line, f'"{name}": no such helper in tests/support')
                return
            level, chain = self.support_level(helper)
            if level > own_level:
                how = " -> ".join([name] + chain)
                self.report(path, line, f'"{name}" is a {level_name(level)}-level helper '
                            f'({how}), above the {suite} suite')
            return
        if folder not in LEVEL:
            self.report(path, line, f'"{name}": "{folder}" is not a layer folder '
                        f'(the layers are {", ".join(f for g in LAYERS for f in g)})')
            return
        if suite is not None and suite != folder:
            src = os.path.join(self.root, "src", *parts)
            test = os.path.join(self.root, "tests", *parts)
            if os.path.isfile(test) and not os.path.isfile(src):
                self.report(path, line, f'"{name}" is the {folder} suite\'s own file; '
                            'a suite never includes another suite\'s files '
                            '(shared helpers go to tests/support)')
                return
        if LEVEL[folder] > own_level:
            where = f"the {suite} suite" if suite is not None else level_name(own_level, own_folder)
            self.report(path, line, f'"{name}" is in {level_name(LEVEL[folder], folder)}, '
                        f'above {where}: a lower folder never includes a higher one')
            return
        if (own_folder in SUBLEVEL and folder in SUBLEVEL and LEVEL[folder] == own_level
                and SUBLEVEL[folder] > SUBLEVEL[own_folder]):
            self.report(path, line, f'"{name}" is in src/{folder}, above src/{own_folder}: '
                        'a lower library never includes a higher one')

    def check_src(self):
        src = os.path.join(self.root, "src")
        for path in self.sources(src):
            self.files += 1
            folder = os.path.relpath(os.path.dirname(path), src).replace(os.sep, "/")
            if folder == ".":
                own = TOP  # the module: its start-up table names every library
            else:
                own = next((LEVEL[f] for f in sorted(LEVEL, key=len, reverse=True)
                            if folder == f or folder.startswith(f + "/")), None)
                if own is None:
                    self.report(path, 1, f'src/{folder} is not a layer folder')
                    continue
            for line, name in self.includes(path):
                before = len(self.problems)
                self.check_name(path, line, name, own, own_folder=folder)
                if len(self.problems) == before:
                    self.check_private(path, line, name, folder)

    def check_host(self):
        for path in self.sources(os.path.join(self.root, "host")):
            self.files += 1
            for line, name in self.includes(path):
                before = len(self.problems)
                self.check_name(path, line, name, TOP)
                if len(self.problems) == before:
                    self.check_private(path, line, name, None)

    def check_tests(self):
        tests = os.path.join(self.root, "tests")
        if not os.path.isdir(tests):
            return
        for suite in sorted(os.listdir(tests)):
            folder = os.path.join(tests, suite)
            if not os.path.isdir(folder):
                continue
            if suite == "support":
                own = TOP  # a helper includes what it needs; its users are checked
            elif suite in LEVEL:
                own = LEVEL[suite]
            elif suite in OTHER_SUITES:
                own = OTHER_SUITES[suite]
                if own is None:
                    continue
            else:
                self.report(folder, 1, f'tests/{suite} is neither a layer\'s suite nor '
                            'tests/support')
                continue
            for path in self.sources(folder):
                self.files += 1
                for line, name in self.includes(path):
                    self.check_name(path, line, name, own, suite)

    def check_doc(self):
        """The document states the same order as LAYERS."""
        path = os.path.join(self.root, DOC)
        if not os.path.isfile(path):
            self.report(path, 1, "missing: it states the layer order this check enforces")
            return
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        for number, text in enumerate(lines, 1):
            if text.startswith(DOC_SENTENCE):
                stated = [name.strip() for name in
                          text[len(DOC_SENTENCE):].strip().rstrip(".").split(",")]
                known = [level_name(level) for level in range(len(LAYERS))]
                if stated != known:
                    self.report(path, number, f'states the layers as {", ".join(stated)}; '
                                f'tools/check_layers.py enforces {", ".join(known)}: '
                                'change both together')
                return
        self.report(path, 1, f'no line "{DOC_SENTENCE} ..." stating the order that '
                    "tools/check_layers.py enforces")

    def run(self):
        self.check_doc()
        self.check_src()
        self.check_host()
        self.check_tests()
        return self.problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the source tree (default: this script's project)")
    args = parser.parse_args()
    checker = Checker(os.path.abspath(args.root))
    problems = checker.run()
    for problem in problems:
        print(problem)
    if problems:
        print(f"layers: {len(problems)} violation(s) in {checker.files} files")
        return 1
    print(f"layers: {checker.files} files follow the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
