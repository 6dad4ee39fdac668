#!/usr/bin/env python3
"""Writes the linker's dynamic list of the window system's symbols.

The host program exports every global symbol that the window-system library defines, so that a
module it loads, which carries its own copy of that library, binds to the program's: one window
system per process, whose windows, classes, queues and display every module shares.

With --version-script, the output is a version script instead that exports those symbols and the
names given after it and keeps every other symbol of the library it links local: the host's library
(libQuillworkHost.so) holds the window system and exports it so.

Usage: platform_exports.py NM LIBRARY OUTPUT [--version-script NAME...]
"""
import subprocess
import sys


def main():
    nm, library, output = sys.argv[1:4]
    version_script = sys.argv[4:5] == ["--version-script"]
    extra = sys.argv[5:] if version_script else []
    listing = subprocess.run([nm, "--defined-only", "-g", "--format=posix", library],
                             check=True, capture_output=True, text=True).stdout
    symbols = set()
    for line in listing.splitlines():
        fields = line.split()
        # "name type [value size]"; member headers ("lib.a[obj.o]:") have no type.
        if len(fields) >= 2 and fields[1] in ("T", "D", "B", "R"):
            symbols.add(fields[0])
    names = "".join(f"  {s};\n" for s in sorted(symbols | set(extra)))
    text = "{\nglobal:\n" + names + "local:\n  *;\n};\n" if version_script else "{\n" + names + "};\n"
    try:
        with open(output) as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(output, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
