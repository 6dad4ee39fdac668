#!/usr/bin/env python3
"""Times how runaway scripts end through `quillwork run`: a Pascal recursion that runs out of
stack with a protected block in every frame (and, for comparison, without one), a JavaScript
array nested deeper than the interpreter turns into text, and a Perl recursion without end. For
each it prints the elapsed seconds until the script's error was told (its first line on standard
error), until the run ended, and how it ended. With --before, an older quillwork runs the same
cases in the same rounds; node and perl themselves run the JavaScript and Perl cases beside them
when installed. Every run is limited to --memory gigabytes of address space and --timeout
seconds, so that a case that eats the memory or never ends stops. Elapsed time, for what is timed
is how long the user waits; run it on a quiet machine.

    bench/compare_runaway.py [--quillwork build/bin/quillwork] [--before OLD/quillwork]
                             [--rounds 3] [--memory 8] [--timeout 120]
"""
import argparse
import os
import resource
import selectors
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

PASCAL_PLAIN = """procedure P(n);
begin
  P(n + 1);
end;
begin
  P(0);
end.
"""

PASCAL_FINALLY = """procedure P(n);
begin
  try
    P(n + 1);
  finally
  end;
end;
begin
  P(0);
end.
"""

# Caught at the top and run again: the handlers on the way raise it again.
PASCAL_EXCEPT_TWICE = """procedure P(n);
begin
  try
    P(n + 1);
  except
    raise;
  end;
end;
begin
  try P(0) except end;
  P(0);
end.
"""

# Each level is made after the one that holds it.
JS_DEEP_ARRAY = """var root = [], last = root;
for (var i = 0; i < {depth}; i++) {{
  var next = [];
  last.push(next);
  last = next;
}}
String(root);
"""

PERL_RECURSION = "sub f { my $n = shift; return f($n + 1) + 1; } f(0);\n"

CASES = [
    ("pascal: stack overflow", "plain.pas", PASCAL_PLAIN),
    ("pascal: ... in try/finally", "finally.pas", PASCAL_FINALLY),
    ("pascal: ... in try/except raise, twice", "except.pas", PASCAL_EXCEPT_TWICE),
    ("js: array 400,000 deep", "deep400k.js", JS_DEEP_ARRAY.format(depth=400000)),
    ("js: array 1,000,000 deep", "deep1m.js", JS_DEEP_ARRAY.format(depth=1000000)),
    ("perl: recursion without end", "recursion.pl", PERL_RECURSION),
]


def run(command, memory, timeout):
    """Runs the command; answers the elapsed seconds until its first output on standard error
    (None without any), until it ended, and how it ended."""
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (memory, memory))

    env = dict(os.environ, QUILLWORK_HEADLESS="1")
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, preexec_fn=limit, env=env,
                             start_new_session=True)
    told = None
    with selectors.DefaultSelector() as wait:
        wait.register(child.stderr, selectors.EVENT_READ)
        while True:
            left = timeout - (time.monotonic() - start)
            if left <= 0:
                os.killpg(child.pid, signal.SIGKILL)
                child.wait()
                return told, None, f"killed after {timeout} s"
            if not wait.select(left):
                continue
            if not child.stderr.read1(65536):
                break
            if told is None:
                told = time.monotonic() - start
    child.wait()
    ended = time.monotonic() - start
    code = child.returncode
    how = f"signal {signal.Signals(-code).name}" if code < 0 else f"exit {code}"
    return told, ended, how


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quillwork", default=os.path.join(HERE, "..", "build", "bin", "quillwork"))
    parser.add_argument("--before", help="an older quillwork program, run beside")
    parser.add_argument("--rounds", type=int, default=3, help="runs of each side; the fastest counts")
    parser.add_argument("--memory", type=float, default=8, help="gigabytes of address space for each run")
    parser.add_argument("--timeout", type=float, default=120, help="seconds before a run is killed")
    args = parser.parse_args()
    memory = int(args.memory * 2**30)

    sides = {}
    if args.before:
        sides["before"] = lambda path: [args.before, "run", path]
    sides["quillwork"] = lambda path: [args.quillwork, "run", path]
    node, perl = shutil.which("node"), shutil.which("perl")

    with tempfile.TemporaryDirectory() as folder:
        best = {}
        for round_no in range(args.rounds):
            print(f"round {round_no + 1} of {args.rounds}", file=sys.stderr)
            for title, name, text in CASES:
                path = os.path.join(folder, name)
                with open(path, "w") as f:
                    f.write(text)
                runs = dict(sides)
                if name.endswith(".js") and node:
                    runs["node"] = lambda path: [node, path]
                if name.endswith(".pl") and perl:
                    runs["perl"] = lambda path: [perl, path]
                for side, command in runs.items():
                    told, ended, how = run(command(path), memory, args.timeout)
                    key = (title, side)
                    if key not in best or (ended or float("inf")) < (best[key][1] or float("inf")):
                        best[key] = (told, ended, how)

    def seconds(value):
        return f"{value:9.2f}" if value is not None else f"{'-':>9}"

    print(f"{'case':40}{'side':>11}{'told':>9}{'ended':>9}{'after':>9}   how it ended")
    for title, _, _ in CASES:
        for side in ("before", "quillwork", "node", "perl"):
            if (title, side) not in best:
                continue
            told, ended, how = best[(title, side)]
            after = ended - told if told is not None and ended is not None else None
            print(f"{title:40}{side:>11}{seconds(told)}{seconds(ended)}{seconds(after)}   {how}")


if __name__ == "__main__":
    main()
