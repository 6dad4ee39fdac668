#!/usr/bin/env python3
"""What `quillwork run` does besides running a script to its end: it refuses a folder and a named
pipe, Ctrl+C stops a running script after its finally blocks with "Stopped" and exit code 130, a
script of another language runs in that language's engine (its errors named by file, line and
column), and the host says why it does not open such a script as a document."""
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

# The only system libraries that a script which draws nothing, matches no regular expression and
# calls no outside routine may have loaded: the C and C++ runtimes. Every other one (drawing, the
# display, regular expressions, compression, outside calls, the database engines, the logins'
# cryptography, HTTP, the media framework, printing, zip files, the JavaScript interpreter) is
# opened on first use. Nor does a run load any of the program's own libraries: not the host's
# library (the host's services and its own copy of the engine), which only the host's commands use,
# nor the module's, whose engine the program holds itself, nor the host's soft-device, workbench
# and integrated-library libraries, which the module opens when a script first asks for them.
# A build with the sanitizers maps their runtimes too, from the program's start.
RUNTIME = ('ld-linux-x86-64.so', 'libc.so', 'libm.so', 'libgcc_s.so', 'libstdc++.so',
           'libasan.so', 'libubsan.so', 'libtsan.so')


def loaded_libraries(pid):
    """The paths of the shared libraries mapped into the process."""
    with open(f'/proc/{pid}/maps') as maps:
        return {line.split()[-1] for line in maps if '/' in line and '.so' in line}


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

        # A named pipe is no script file: it is refused at once, never waited on for a writer
        # (the run's timeout stands watch).
        pipe = os.path.join(tmp, 'pipe.pas')
        os.mkfifo(pipe)
        try:
            run = subprocess.run([program, 'run', pipe], capture_output=True, timeout=30)
            failures += check('a named pipe: exit code', run.returncode, 1)
            failures += check('a named pipe: message', run.stderr,
                              f'{pipe}: Cannot open file "{pipe}". not a regular file\n'.encode())
        except subprocess.TimeoutExpired:
            failures += check('a named pipe', 'waited on the pipe', 'refused')

        script = os.path.join(tmp, 'spin.pas')
        with open(script, 'w') as f:
            f.write(SPINNER)
        child = subprocess.Popen([program, 'run', script], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            first = child.stdout.readline()
            loaded = loaded_libraries(child.pid)
            child.send_signal(signal.SIGINT)
            rest, err = child.communicate(timeout=60)
        finally:
            if child.poll() is None:
                child.kill()
        program_folder = os.path.dirname(os.path.realpath(program))
        failures += check('system libraries loaded for a script that uses none of them',
                          sorted(f for f in loaded if os.path.dirname(os.path.realpath(f)) != program_folder
                                 and not os.path.basename(f).startswith(RUNTIME)), [])
        failures += check("the program's own libraries loaded for a script that uses none of them",
                          sorted(os.path.basename(f) for f in loaded
                                 if os.path.dirname(os.path.realpath(f)) == program_folder), [])
        failures += check('Ctrl+C: output', first + rest, b'running\ncleaned up\n')
        failures += check('Ctrl+C: error', err, b'Stopped\n')
        failures += check('Ctrl+C: exit code', child.returncode, 130)

        # Ctrl+C reaches a Python or Perl script in an endless loop, whose handlers do not keep it
        # going (Perl tells of the stop's die itself before "Stopped").
        spinners = [
            ('spin.py', 'print("running", flush=True)\nwhile True:\n    try:\n        pass\n'
                        '    except BaseException:\n        pass\n'),
            ('spin.pl', '$| = 1;\nprint "running\\n";\nwhile (1) { eval { 1 }; }\n'),
        ]
        # Python's several times: the stop comes from another thread, whose wait for the
        # interpreter's lock once raced with the running script.
        for name, text in spinners[:1] * 9 + spinners:
            path = os.path.join(tmp, name)
            with open(path, 'w') as f:
                f.write(text)
            child = subprocess.Popen([program, 'run', path], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                first = child.stdout.readline()
                child.send_signal(signal.SIGINT)
                rest, err = child.communicate(timeout=60)
            finally:
                if child.poll() is None:
                    child.kill()
            failures += check(f'Ctrl+C {name}: output', first + rest, b'running\n')
            failures += check(f'Ctrl+C {name}: error', err.endswith(b'Stopped\n'), True)
            failures += check(f'Ctrl+C {name}: exit code', child.returncode, 130)

        # (file, text, standard output, start of standard error, exit code)
        languages = [
            ('hello.py', 'print("from python")\n', b'from python\n', b'', 0),
            ('hello.pl', 'print "from perl\\n";\n', b'from perl\n', b'', 0),
            ('fails.py', 'print("a")\nx = 1 / 0\n', b'a\n', b'%s(2,', 1),
            ('fails.js', 'var a = 1;\nNoSuchRoutine(a);\n', b'', b'%s(2,', 1),
        ]
        for name, text, out, err, code in languages:
            path = os.path.join(tmp, name)
            with open(path, 'w') as f:
                f.write(text)
            run = subprocess.run([program, 'run', path], capture_output=True, timeout=60)
            failures += check(f'{name}: exit code', run.returncode, code)
            failures += check(f'{name}: output', run.stdout, out)
            prefix = err.replace(b'%s', path.encode()) if b'%s' in err else err
            failures += check(f'{name}: error', run.stderr[:len(prefix)], prefix)

        path = os.path.join(tmp, 'hello.py')
        run = subprocess.run([program, '--open', path], capture_output=True, timeout=60,
                             env=dict(os.environ, QUILLWORK_HEADLESS='1', QUILLWORK_HOME=tmp))
        failures += check('--open hello.py: exit code', run.returncode, 1)
        failures += check('--open hello.py: says why', b'cannot open ' + path.encode() in run.stdout and
                          b'quillwork run FILE' in run.stdout, True)
    print('run command as expected' if not failures else f'{failures} failures')
    return 1 if failures else 0

if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
