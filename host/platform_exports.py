#!/usr/bin/env python3
"""Writes the linker's dynamic list of the window system's symbols.

The host program exports every global symbol that the window-system library defines, so that a
module it loads, which carries its own copy of that library, binds to the program's: one window
system per process, whose windows, classes, queues and display every module shares.

Usage: platform_exports.py NM LIBRARY OUTPUT
"""
import subprocess
import sys


def main():
    nm, library, output = sys.argv[1:4]
    listing = subprocess.run([nm, "--defined-only", "-g", "--format=posix", library],
                             check=True, capture_output=True, text=True).stdout
    symbols = set()
    for line in listing.splitlines():
        fields = line.split()
        # "name type [value size]"; member headers ("lib.a[obj.o]:") have no type.
        if len(fields) >= 2 and fields[1] in ("T", "D", "B", "R"):
            symbols.add(fields[0])
    text = "{\n" + "".join(f"  {s};\n" for s in sorted(symbols)) + "};\n"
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
