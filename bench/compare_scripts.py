#!/usr/bin/env python3
"""Times each script of bench/scripts through `quillwork run` beside the same program in python3
and, when lua5.4 is installed, in Lua, several times each in turn, and prints the best processor
times (user and system) and the ratios of quillwork to each (at or below 1.0 means no slower).
The script "startup" is an empty program: the ratios under "work" leave each side's start-up out,
which is what the machine itself takes. With --before, an older quillwork runs beside it in the
same rounds. With --long, the programs that have a Lua version run with about ten times the work
(their sizes rewritten in a temporary copy; python3 is left out), so that the work outweighs the
start-up when timed. With --twice, the programs of TWICE run a second time at twice their size
(the rows NAME*2), so that the two rows show how the time grows. With --instructions, each side
runs once under valgrind's cachegrind instead and the figures are the instructions it ran, in
millions: exact and the same on a busy machine. Names given time those scripts only (and
"startup").

    bench/compare_scripts.py [--quillwork build/bin/quillwork] [--before OLD/quillwork]
                             [--rounds 5] [--lua lua5.4] [--instructions] [--long] [--twice]
                             [NAME ...]
"""
import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# The sizes --long rewrites, in the Pascal and the Lua text alike: ten times the work, four times
# for arrays, whose sum must stay within an Integer; fib(32) is about eleven times fib(27).
LONGER = {
    "arrays": [("1 to 1000 do", "1 to 4000 do"), ("1, 1000 do", "1, 4000 do")],
    "calls": [("300000", "3000000")],
    "fib": [("(27)", "(32)")],
    "loop": [("3000000", "30000000")],
    "sieve": [("100000", "1000000")],
    "strings": [("200000", "2000000")],
    "chars": [("1000000", "10000000")],
    "startup": [],
}

# The sizes --twice doubles: a loop whose time grows in step with its size shows it in two rows.
TWICE = {
    "chars": [("1000000", "2000000")],
}


def write_programs(folder, into, table, languages, suffix=""):
    """Copies the programs of table into the folder into with their sizes rewritten, each under
    its name and suffix."""
    for name, changes in table.items():
        for language in languages:
            with open(os.path.join(folder, name + language)) as source:
                text = source.read()
            longer = text
            for old, new in changes:
                longer = longer.replace(old, new)
            if changes and longer == text:
                sys.exit(f"{name}{language}: none of the sizes to rewrite is in it")
            with open(os.path.join(into, name + suffix + language), "w") as target:
                target.write(longer)


def timed(command):
    """The processor time (user and system) the command took, and its output's words. Processor
    time, not elapsed time, so that other work on a busy machine counts less."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    run = subprocess.run(command, capture_output=True, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), run.stdout.split()


def counted(command):
    """The instructions the command ran, in millions (cachegrind), and its output's words."""
    run = subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no", "--cachegrind-out-file=/dev/null"]
                         + command, capture_output=True, check=True)
    refs = re.search(rb"I\s+refs:\s+([\d,]+)", run.stderr)
    return int(refs.group(1).replace(b",", b"")) / 1e6, run.stdout.split()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quillwork", default=os.path.join(HERE, "..", "build", "bin", "quillwork"))
    parser.add_argument("--before", help="an older quillwork program, timed beside")
    parser.add_argument("--rounds", type=int, default=5, help="runs of each side; the best counts")
    parser.add_argument("--lua", default="lua5.4", help="the Lua interpreter (skipped when missing)")
    parser.add_argument("--instructions", action="store_true",
                        help="count instructions under cachegrind (one run each) instead of timing")
    parser.add_argument("--long", action="store_true",
                        help="the programs that have a Lua version, with about ten times the work")
    parser.add_argument("--twice", action="store_true",
                        help="the programs of TWICE also at twice their size")
    parser.add_argument("names", nargs="*", help="the scripts to time (all when none)")
    args = parser.parse_args()
    measure = counted if args.instructions else timed
    if args.instructions:
        args.rounds = 1
    folder = os.path.join(HERE, "scripts")
    if args.long:
        temporary = tempfile.TemporaryDirectory()
        write_programs(folder, temporary.name, LONGER, (".pas", ".lua"))
        folder = temporary.name
    elif args.twice:
        temporary = tempfile.TemporaryDirectory()
        shutil.copytree(folder, temporary.name, dirs_exist_ok=True)
        write_programs(folder, temporary.name, TWICE, (".pas", ".lua", ".py"), "*2")
        folder = temporary.name
    lua = shutil.which(args.lua)
    sides = {"quillwork": lambda name: [args.quillwork, "run", os.path.join(folder, name + ".pas")]}
    if args.before:
        sides = {"before": lambda name: [args.before, "run", os.path.join(folder, name + ".pas")], **sides}
    sides["python3"] = lambda name: [sys.executable, os.path.join(folder, name + ".py")]
    if lua:
        sides["lua"] = lambda name: [lua, os.path.join(folder, name + ".lua")]

    names = sorted(f[:-4] for f in os.listdir(folder) if f.endswith(".pas"))
    if args.names:
        names = [name for name in names if name == "startup" or name.split("*")[0] in args.names]
    best = {name: {side: float("inf") for side in sides} for name in names}
    outputs = {name: {} for name in names}
    for round_no in range(args.rounds):
        print(f"round {round_no + 1} of {args.rounds}", file=sys.stderr)
        for name in names:
            for side, command in sides.items():
                language = {"lua": ".lua", "python3": ".py"}.get(side)
                if language and not os.path.exists(os.path.join(folder, name + language)):
                    continue
                seconds, out = measure(command(name))
                best[name][side] = min(best[name][side], seconds)
                outputs[name][side] = out

    ratios = [side for side in ("python3", "lua") if side in sides]
    against = ratios + (["before"] if "before" in sides else [])
    startup = best.get("startup")
    header = f"{'script':10}" + "".join(f"{side:>11}" for side in sides)
    header += "".join(f"{'/' + side:>10}" for side in ratios)
    if startup:
        header += "   work:" + "".join(f"{'/' + side:>10}" for side in against)
    print(header)

    def ratio(mine, theirs):
        return f"{mine / theirs:10.2f}" if 0 < theirs != float("inf") and mine != float("inf") else f"{'-':>10}"

    for name in names:
        row = f"{name:10}"
        for side in sides:
            value = best[name][side]
            unit = "M" if args.instructions else "s"
            row += f"{value:10.3f}{unit}" if value != float("inf") else f"{'-':>11}"
        for side in ratios:
            row += ratio(best[name]["quillwork"], best[name][side])
        if startup and name != "startup":
            work = {side: best[name][side] - startup[side] for side in sides}
            row += "        " + "".join(ratio(work["quillwork"], work[side]) for side in against)
        differ = [side for side, out in outputs[name].items() if out != outputs[name]["quillwork"]]
        if differ:
            row += f"  (output differs: {', '.join(differ)})"
        print(row)
    versions = [f"python {sys.version.split()[0]}"]
    if lua:
        versions.append(subprocess.run([lua, "-v"], capture_output=True, text=True).stdout.strip())
    print("; ".join(versions))


if __name__ == "__main__":
    main()
