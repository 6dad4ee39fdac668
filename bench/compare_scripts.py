#!/usr/bin/env python3
"""Times each script of bench/scripts through `quillwork run` and the same program in python3,
several times each, and prints the best times and their ratio (quillwork / python3; at or below
1.0 means no slower). Usage: bench/compare_scripts.py [QUILLWORK] [REPETITIONS]"""
import os, subprocess, sys, time

HERE = os.path.dirname(os.path.abspath(__file__))

def best(command, repetitions):
    times, output = [], None
    for _ in range(repetitions):
        start = time.perf_counter()
        run = subprocess.run(command, capture_output=True, check=True)
        times.append(time.perf_counter() - start)
        output = run.stdout.split()
    return min(times), output

def main():
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..', 'build', 'bin', 'quillwork')
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    folder = os.path.join(HERE, 'scripts')
    print(f"{'script':10} {'quillwork':>10} {'python3':>10} {'ratio':>7}")
    for name in sorted(f[:-4] for f in os.listdir(folder) if f.endswith('.pas')):
        ours, ours_out = best([program, 'run', os.path.join(folder, name + '.pas')], repetitions)
        theirs, theirs_out = best([sys.executable, os.path.join(folder, name + '.py')], repetitions)
        note = '' if ours_out == theirs_out else '  (outputs differ!)'
        print(f'{name:10} {ours:9.3f}s {theirs:9.3f}s {ours / theirs:7.2f}{note}')

if __name__ == '__main__':
    main()
