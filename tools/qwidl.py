#!/usr/bin/env python3
"""The declaration compiler: turns .qwidl declaration files into C++ (see docs/qwidl.md).

    qwidl.py --source-root src --out-root build/gen [--no-fakes] [--depfile F] FILE.qwidl...
    qwidl.py --bindings [--hide IFoo.Op]... [--rename IFoo.Op=Name]... [--records] [--include H]...
             [--only IFoo... --as NAME]
             --source-root src --out-root build/gen FILE.qwidl...

For src/design/X.qwidl it writes build/gen/design/X.idl.h (declarations), X.idl.cpp (metadata table)
and X.fakes.h/.cpp (recording fakes); with --bindings only X.bind.h/.cpp (script registrations). Units named by `uses` are found by file name under the
source root. Errors name the file, line and column and end the run with exit code 1.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from idl.emit import Layout, write_all, write_bindings  # noqa: E402
from idl.errors import IdlError  # noqa: E402
from idl.model import Program  # noqa: E402


def main(argv=None):
    ap = argparse.ArgumentParser(description="Compiles .qwidl declaration files into C++.")
    ap.add_argument("files", nargs="+", help=".qwidl files to compile")
    ap.add_argument("--source-root", required=True,
                    help="the folder that generated include paths are relative to; used units "
                         "are looked for under it")
    ap.add_argument("--out-root", required=True, help="where the generated files go")
    ap.add_argument("--no-fakes", action="store_true", help="do not write the recording fakes")
    ap.add_argument("--bindings", action="store_true",
                    help="write only the script registrations (X.bind.h, X.bind.cpp)")
    ap.add_argument("--hide", action="append", default=[], metavar="IFoo[.Op]",
                    help="with --bindings: leave an interface or one operation out")
    ap.add_argument("--rename", action="append", default=[], metavar="IFoo.Op=Name",
                    help="with --bindings: register an operation under another name")
    ap.add_argument("--records", action="store_true",
                    help="with --bindings: records (and open arrays of them) cross as wrappers")
    ap.add_argument("--include", action="append", default=[], metavar="path/X.h",
                    help="with --bindings: a header the registrations include besides the "
                         "declarations (the definition of an external class they pass)")
    ap.add_argument("--only", action="append", default=[], metavar="IFoo",
                    help="with --bindings: register these interfaces alone (no routines)")
    ap.add_argument("--as", dest="name", metavar="NAME",
                    help="with --bindings: name the table Bind_NAME, in NAME.bind.h/.cpp")
    ap.add_argument("--depfile", help="write a make-style list of the files read")
    args = ap.parse_args(argv)

    program = Program([args.source_root])
    layout = Layout(args.source_root, args.out_root)
    try:
        outputs, inputs = [], []
        for f in args.files:
            unit = program.load_file(f)
            if args.bindings:
                outputs += write_bindings(unit, layout, args.hide, args.records, args.rename, args.include,
                                          args.only, args.name)
            else:
                outputs += write_all(unit, layout, fakes=not args.no_fakes)
            inputs += [p for p in unit.files() if p not in inputs]
    except IdlError as e:
        print(e, file=sys.stderr)
        return 1
    except OSError as e:
        print(f"{e.filename}: error: {e.strerror}", file=sys.stderr)
        return 1
    if args.depfile:
        here = os.path.dirname(os.path.abspath(__file__))
        tools = [os.path.join(here, "qwidl.py")] + sorted(
            os.path.join(here, "idl", n) for n in os.listdir(os.path.join(here, "idl"))
            if n.endswith(".py"))
        deps = [os.path.abspath(p) for p in inputs] + tools
        with open(args.depfile, "w", encoding="utf-8") as f:
            f.write(_escape(os.path.abspath(outputs[0])) + ": " +
                    " \\\n  ".join(_escape(d) for d in deps) + "\n")
    return 0


def _escape(path):
    return path.replace(" ", "\\ ").replace("$", "$$")


if __name__ == "__main__":
    sys.exit(main())
