#!/usr/bin/env python3
"""Writes the linker's version script that keeps the module's one-per-process objects to itself.

The compiler gives each static variable of an inline function, each guard of one and each inline
variable a binding of its own ("unique"): the linker leaves every reference to such an object for
the loader to resolve, and the loader looks each one up through every library of the process when
the module is loaded (some fourteen hundred look-ups, each through forty libraries). The module
holds the one copy its code uses, so the references can be bound when it is linked. Those that a
library opened beside the module names (the script engines bind to the module's copies) stay open.

With --exports, it also writes the dynamic list of every name those libraries leave for the
module's objects to define: the run program, which links the same objects, exports those and
nothing else of them.

Usage: module_local_symbols.py NM OUTPUT ARCHIVE... --keep LIBRARY... [--exports LIST]
"""
import subprocess
import sys


def names(nm, files, options):
    """The symbols nm lists for the files, with their types."""
    if not files:
        return []
    listing = subprocess.run([nm, *options, "--format=posix", *files],
                             check=True, capture_output=True, text=True).stdout
    out = []
    for line in listing.splitlines():
        fields = line.split()
        # "name type [value size]"; member headers ("lib.a[obj.o]:") have no type.
        if len(fields) >= 2 and len(fields[1]) == 1:
            out.append((fields[0], fields[1]))
    return out


def main():
    nm, output = sys.argv[1:3]
    rest = sys.argv[3:]
    exports = None
    if "--exports" in rest:
        at = rest.index("--exports")
        exports = rest[at + 1]
        rest = rest[:at] + rest[at + 2:]
    split = rest.index("--keep") if "--keep" in rest else len(rest)
    archives, keep = rest[:split], rest[split + 1:]
    defined = names(nm, archives, ["--defined-only", "-g"])
    unique = {name for name, kind in defined if kind == "u"}
    unique -= {name for name, _ in names(nm, keep, ["-D"])}
    if exports:
        wanted = {name for name, _ in names(nm, keep, ["-D", "--undefined-only"])}
        with open(exports, "w") as f:
            f.write("{\n" + "".join(f"  {s};\n" for s in sorted(wanted & {n for n, _ in defined})) + "};\n")
    # Written every time: the module is linked again whenever one of its archives changes anyway.
    with open(output, "w") as f:
        f.write("{\n  local:\n" + "".join(f"    {s};\n" for s in sorted(unique)) + "};\n")


if __name__ == "__main__":
    main()
