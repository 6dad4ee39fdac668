#!/usr/bin/env python3
"""Runs every script of this folder through `quillwork run` and compares its standard output
(NAME.out), its standard error (NAME.err, when present) and its exit code with what is expected.
A script's first lines may say `// args: ...` (the command line after the file; {tmp} is a new
temporary folder), `// exit: N` (the expected exit code, 0 when not given) and `// tool: NAME`
(the program that the environment variable QW_FAKE_TOOL names, linked into {tmp} as NAME). In NAME.err,
{file} stands for the script's path, which every error names first."""
import os, subprocess, sys, tempfile

def main(program, folder):
    failures = 0
    scripts = sorted(f for f in os.listdir(folder) if f.endswith('.pas'))
    for script in scripts:
        name = script[:-4]
        path = os.path.join(folder, script)
        args, code, tools = [], 0, []
        with open(path, encoding='utf-8') as f:
            for line in f:
                if line.startswith('// args:'):
                    args = line[len('// args:'):].split()
                elif line.startswith('// exit:'):
                    code = int(line[len('// exit:'):])
                elif line.startswith('// tool:'):
                    tools.append(line[len('// tool:'):].strip())
                else:
                    break
        with tempfile.TemporaryDirectory() as tmp:
            args = [a.replace('{tmp}', tmp) for a in args]
            for tool in tools:
                os.symlink(os.environ['QW_FAKE_TOOL'], os.path.join(tmp, tool))
            run = subprocess.run([program, 'run', path] + args, capture_output=True, timeout=60)
        problems = []
        if run.returncode != code:
            problems.append(f'exit code {run.returncode}, expected {code}')
        expected = open(os.path.join(folder, name + '.out'), 'rb').read()
        if run.stdout != expected:
            problems.append(f'standard output {run.stdout!r}, expected {expected!r}')
        err_file = os.path.join(folder, name + '.err')
        if os.path.exists(err_file):
            expected_err = open(err_file, 'rb').read().replace(b'{file}', path.encode())
            if run.stderr != expected_err:
                problems.append(f'standard error {run.stderr!r}, expected {expected_err!r}')
        if problems:
            failures += 1
            print(f'FAIL {script}: ' + '; '.join(problems))
        else:
            print(f'ok   {script}')
    print(f'{len(scripts) - failures} of {len(scripts)} scripts as expected')
    return 1 if failures or not scripts else 0

if __name__ == '__main__':
    sys.exit(main(sys.argv[1], sys.argv[2]))
