#!/usr/bin/env python3
"""Starts the test application server, runs a script through `quillwork run` with the server's
port as its argument (the password travels in the environment) and compares its output."""
import os, secrets, subprocess, sys

def main(server, program, script, expected):
    env = dict(os.environ, QW_APPSERVER_PASSWORD=secrets.token_hex(8))
    with subprocess.Popen([server], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env) as srv:
        port = srv.stdout.readline().decode().strip()
        try:
            run = subprocess.run([program, 'run', script, port], capture_output=True, timeout=60, env=env)
        finally:
            srv.stdin.close()
            srv.wait(timeout=30)
    want = open(expected, 'rb').read()
    if run.returncode != 0 or run.stdout != want:
        print(f'exit code {run.returncode}\nstandard output {run.stdout!r}\nexpected {want!r}\n'
              f'standard error {run.stderr.decode(errors="replace")}')
        return 1
    return 0

if __name__ == '__main__':
    sys.exit(main(*sys.argv[1:]))
