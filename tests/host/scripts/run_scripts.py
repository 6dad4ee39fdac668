#!/usr/bin/env python3
"""Runs every script of this folder through `quillwork run` and compares its standard output
(NAME.out), its standard error (NAME.err, when present) and its exit code with what is expected.
The scripts are QuillPascal (.pas) and the other languages the engine hosts (.js, .py, .pl), each
with its NAME.out (a form unit's form file, NAME.dfm, lies beside it). A script's first lines may
say `// args: ...` (`#` for `//` in Python and Perl; the command line after the file; {tmp} is a
new temporary folder), `// exit: N` (the expected exit code, 0 when not given) and `// tool: NAME`
(the program that the environment variable QW_FAKE_TOOL names, linked into {tmp} as NAME). In
NAME.err, {file} stands for the script's path, which every error names first. A script that has not ended after a minute fails."""
import os, subprocess, sys, tempfile

# The comment that starts a script's header lines, by extension.
COMMENTS = {'.pas': '//', '.js': '//', '.py': '#', '.pl': '#'}

def main(program, folder):
    failures = 0
    # A script is a file of one of those languages with its expected output beside it.
    scripts = sorted(f for f in os.listdir(folder) if os.path.splitext(f)[1] in COMMENTS
                     and os.path.exists(os.path.join(folder, os.path.splitext(f)[0] + '.out')))
    for script in scripts:
        name, ext = os.path.splitext(script)
        path = os.path.join(folder, script)
        comment = COMMENTS[ext]
        args, code, tools = [], 0, []
        with open(path, encoding='utf-8') as f:
            for line in f:
                if line.startswith(comment + ' args:'):
                    args = line[len(comment + ' args:'):].split()
                elif line.startswith(comment + ' exit:'):
                    code = int(line[len(comment + ' exit:'):])
                elif line.startswith(comment + ' tool:'):
                    tools.append(line[len(comment + ' tool:'):].strip())
                else:
                    break
        with tempfile.TemporaryDirectory() as tmp:
            args = [a.replace('{tmp}', tmp) for a in args]
            for tool in tools:
                os.symlink(os.environ['QW_FAKE_TOOL'], os.path.join(tmp, tool))
            try:
                run = subprocess.run([program, 'run', path] + args, capture_output=True, timeout=60)
            except subprocess.TimeoutExpired:
                failures += 1
                print(f'FAIL {script}: did not end within a minute')
                continue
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
