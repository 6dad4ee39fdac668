#!/usr/bin/env python3
"""Sets the string-list and Variant benchmarks beside the same work compiled by Free Pascal.

Builds bench_StringList and bench_Variant, compiles bench/fpc/strlist_variant.pas with
`fpc -O3`, runs both a few times in turn and prints the best time of each side and their ratio
(project / reference: below 1 is faster than the reference). Not part of the test suite.

    bench/compare.py [--build build] [--rounds 3]
"""
import argparse
import json
import math
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = ROOT / "bench" / "fpc" / "strlist_variant.pas"
UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# Figure: (project binary, its benchmark, unit shown)
FIGURES = {
    "StringListIndexOf": ("bench_StringList", "BM_StringListIndexOf", "ns"),
    "StringListSort": ("bench_StringList", "BM_StringListSort", "ms"),
    "StringListFree": ("bench_StringList", "BM_StringListFree", "ms"),
    "VariantIntegerAssign": ("bench_Variant", "BM_VariantIntegerAssign", "ns"),
}


def run(args, **kw):
    return subprocess.run(args, check=True, text=True, stdout=subprocess.PIPE, **kw).stdout


def project_times(build):
    """Nanoseconds per figure from one run of the Google Benchmark binaries."""
    times = {}
    for binary in sorted({b for b, _, _ in FIGURES.values()}):
        wanted = [n for n, (b, _, _) in FIGURES.items() if b == binary]
        pattern = "|".join(f"^{FIGURES[n][1]}(/|$)" for n in wanted)
        out = run([str(build / "bench" / binary), f"--benchmark_filter={pattern}",
                   "--benchmark_format=json"], stderr=subprocess.DEVNULL)
        for entry in json.loads(out)["benchmarks"]:
            base = entry["name"].split("/")[0]
            for name in wanted:
                if FIGURES[name][1] == base:
                    times[name] = entry["real_time"] * UNITS[entry["time_unit"]]
    return times


def reference_times(program):
    """Nanoseconds per figure from one run of the Free Pascal program."""
    times = {}
    for line in run([str(program)]).splitlines():
        name, value, unit = line.split()
        times[name] = float(value) * UNITS[unit]
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build", help="the configured CMake build folder")
    parser.add_argument("--rounds", type=int, default=3, help="runs of each side; the best counts")
    args = parser.parse_args()
    build = (ROOT / args.build).resolve()
    if not (build / "CMakeCache.txt").exists():
        sys.exit(f"{build} is not a configured build folder (cmake -S . -B {args.build} -G Ninja)")

    run(["cmake", "--build", str(build), "--target", "bench_StringList", "bench_Variant"])
    out_dir = build / "bench" / "fpc"
    out_dir.mkdir(parents=True, exist_ok=True)
    run(["fpc", "-O3", "-v0", f"-FE{out_dir}", f"-FU{out_dir}", str(SOURCE)])
    program = out_dir / SOURCE.stem

    best = {side: {name: math.inf for name in FIGURES} for side in ("project", "reference")}
    for round_no in range(args.rounds):
        print(f"round {round_no + 1} of {args.rounds}", file=sys.stderr)
        for side, times in (("project", project_times(build)), ("reference", reference_times(program))):
            for name, value in times.items():
                if name in FIGURES:
                    best[side][name] = min(best[side][name], value)

    print(f"{'figure':<22}{'project':>14}{'reference':>14}{'ratio':>8}")
    for name, (_, _, unit) in FIGURES.items():
        p, r = best["project"][name], best["reference"][name]
        scale = UNITS[unit]
        print(f"{name:<22}{p / scale:>11.2f} {unit:<2}{r / scale:>11.2f} {unit:<2}{p / r:>8.2f}")


if __name__ == "__main__":
    main()
