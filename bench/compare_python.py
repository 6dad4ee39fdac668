#!/usr/bin/env python3
"""Sets the virtual machine's benchmarks beside CPython running the same small programs.

Runs build/bench/bench_BinProg (hand-assembled programs) and build/bench/bench_Scripts (programs
compiled from source), with --before also older builds of them, and the Python programs below a
few times in turn, and prints the best CPU time of each side, in milliseconds, and the ratio of the
machine to CPython (below 1 is faster). Not part of the test suite.

    bench/compare_python.py [--build build] [--before folder/of/older/bench] [--rounds 5]
"""
import argparse
import json
import math
import pathlib
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def integer_loop(n):
    s = 0
    for i in range(1, n + 1):
        s += i
    return s


def fib(n):
    return n if n < 2 else fib(n - 1) + fib(n - 2)


def string_building(n):
    s = ""
    for _ in range(n):
        s = s + "x"
    return s


def array_access(n):
    a = [None] * n
    for i in range(n):
        a[i] = i
    s = 0
    for i in range(n):
        s += a[i]
    return s


def sieve(n):
    flags = [0] * (n + 1)
    count = 0
    for i in range(2, n + 1):
        flags[i] = 1
    for i in range(2, n + 1):
        if flags[i] == 1:
            count += 1
            j = i + i
            while j <= n:
                flags[j] = 0
                j += i
    return count


def add(a, b):
    return a + b


def calls(n):
    s = 0
    for i in range(1, n + 1):
        s = add(s, i)
    return s


def calls_by_name(n):
    total = 0
    for i in range(1, n + 1):
        total = globals()["add"](total, i)
    return total


# Figure: (benchmark program, benchmark in it, Python routine, argument)
FIGURES = {
    "IntegerLoop": ("bench_BinProg", "BM_IntegerLoop/1000000", integer_loop, 1000000),
    "Fib": ("bench_BinProg", "BM_Fib/25", fib, 25),
    "StringBuilding": ("bench_BinProg", "BM_StringBuilding/20000", string_building, 20000),
    "ArrayAccess": ("bench_BinProg", "BM_ArrayAccess/100000", array_access, 100000),
    "ScriptFib": ("bench_Scripts", "BM_ScriptFib", fib, 25),
    "ScriptLoop": ("bench_Scripts", "BM_ScriptLoop", integer_loop, 1000000),
    "ScriptSieve": ("bench_Scripts", "BM_ScriptSieve", sieve, 100000),
    "ScriptStrings": ("bench_Scripts", "BM_ScriptStrings", string_building, 20000),
    "ScriptArraySum": ("bench_Scripts", "BM_ScriptArraySum", array_access, 100000),
    "ScriptCalls": ("bench_Scripts", "BM_ScriptCalls", calls, 100000),
    "ScriptCallsByName": ("bench_Scripts", "BM_ScriptCallsByName", calls_by_name, 10000),
}
PROGRAMS = sorted({program for program, _, _, _ in FIGURES.values()})


def machine_times(folder):
    """Milliseconds of CPU time per figure from one run of each benchmark program in folder."""
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    times = {}
    for program in PROGRAMS:
        binary = pathlib.Path(folder) / program
        if not binary.exists():
            continue
        out = subprocess.run([str(binary), "--benchmark_format=json"], check=True, text=True,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        by_name = {e["name"]: e for e in json.loads(out)["benchmarks"]}
        for figure, (owner, name, _, _) in FIGURES.items():
            if owner == program and name in by_name:
                e = by_name[name]
                times[figure] = e["cpu_time"] * scale[e["time_unit"]]
    return times


def python_times():
    times = {}
    for figure, (_, _, routine, arg) in FIGURES.items():
        started = time.process_time()
        routine(arg)
        times[figure] = (time.process_time() - started) * 1e3
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the configured CMake build folder")
    parser.add_argument("--before", help="a folder of benchmark programs built from an earlier state, shown beside")
    parser.add_argument("--rounds", type=int, default=5, help="runs of each side; the best counts")
    args = parser.parse_args()
    build = (ROOT / args.build).resolve()
    if not (build / "CMakeCache.txt").exists():
        sys.exit(f"{build} is not a configured build folder (cmake -S . -B {args.build} -G Ninja)")
    subprocess.run(["cmake", "--build", str(build), "--target", *PROGRAMS], check=True,
                   stdout=subprocess.DEVNULL)
    sides = {"after": build / "bench"}
    if args.before:
        sides = {"before": pathlib.Path(args.before), **sides}
    best = {side: {f: math.inf for f in FIGURES} for side in [*sides, "python"]}
    for round_no in range(args.rounds):
        print(f"round {round_no + 1} of {args.rounds}", file=sys.stderr)
        measured = {side: machine_times(folder) for side, folder in sides.items()}
        measured["python"] = python_times()
        for side, times in measured.items():
            for figure, value in times.items():
                best[side][figure] = min(best[side][figure], value)

    columns = [*sides, "python"]
    print(f"{'figure (ms)':<19}" + "".join(f"{c:>10}" for c in columns) + f"{'after/python':>14}")
    for figure in FIGURES:
        row = "".join(f"{best[c][figure]:>10.2f}" for c in columns)
        print(f"{figure:<19}{row}{best['after'][figure] / best['python'][figure]:>14.2f}")
    print(f"python {sys.version.split()[0]}")


if __name__ == "__main__":
    main()
