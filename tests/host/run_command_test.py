#!/usr/bin/env python3
"""What `quillwork run` does besides running a script to its end: it refuses a folder, and
Ctrl+C stops a running script after its finally blocks with "Stopped" and exit code 130."""
import os, signal, subprocess, sys, tempfile

SPINNER = """procedure Spin;
begin
  while True do ;
end;

begin
  try
    try
      Writeln('running');
      Spin;
    except
      Writeln('an except block does not take the stop');
    end;
  finally
    Writeln('cleaned up');
  end;
  Writeln('not reached');
end.
"""

def check(what, got, expected):
    if got != expected:
        print(f'FAIL {what}: {got!r}, expected {expected!r}')
        return 1
    return 0

def main(program):
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([program, 'run', tmp], capture_output=True, timeout=60)
        failures += check('a folder: exit code', run.returncode, 2)
        failures += check('a folder: message', run.stderr,
                          f'quillwork run: {tmp} is a folder, not a script file\n'.encode())

        script = os.path.join(tmp, 'spin.pas')
        with open(script, 'w') as f:
            f.write(SPINNER)
        child = subprocess.Popen([program, 'run', script], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            first = child.stdout.readline()
            child.send_signal(signal.SIGINT)
            rest, err = child.communicate(timeout=60)
        finally:
            if child.poll() is None:
                child.kill()
        failures += check('Ctrl+C: output', first + rest, b'running\ncleaned up\n')
        failures += check('Ctrl+C: error', err, b'Stopped\n')
        failures += check('Ctrl+C: exit code', child.returncode, 130)
    print('run command as expected' if not failures else f'{failures} failures')
    return 1 if failures else 0

if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
