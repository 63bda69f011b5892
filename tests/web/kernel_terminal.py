#!/usr/bin/env python3
"""One run of a native program on a pseudo-terminal this script owns, in
the kernel's default cooked mode with UTF-8 input, the program traced so
that every read of its standard input is seen.

Reads one job as JSON on standard input:
  {"argv": [...], "columns": N, "rows": N, "bursts": ["keys", ...]}
Each burst is written to the terminal at once; then the script waits until
the program has done all it will with it (its output has gone quiet and it
sleeps). After a burst that stops the program (Ctrl-Z) it is continued, as
fg would. Once the program has ended, no more keys are sent.

Writes one result as JSON on standard output:
  {"output": base64 of all the terminal showed, "reads": [base64 of each
   read of standard input, in order], "room": the size asked for by the
   first of them, "ended": "exit N" or "signal NAME", "keysSent": bursts
   sent}
"""
import base64
import errno
import fcntl
import json
import os
import pty
import re
import resource
import select
import signal
import struct
import sys
import tempfile
import termios
import time

IUTF8 = getattr(termios, 'IUTF8', 0o040000)
QUIET = float(os.environ.get('FRACTION_QUIET_SECONDS', '0.06'))


def child(job, trace):
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    mode = termios.tcgetattr(0)
    mode[0] |= IUTF8
    termios.tcsetattr(0, termios.TCSANOW, mode)
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack('HHHH', job['rows'], job['columns'], 0, 0))
    # strace, not the program, must let Ctrl-C, Ctrl-\ and Ctrl-Z pass to the
    # program alone.
    os.execvp('strace', ['strace', '-qq', '-I4', '-e', 'trace=read', '-xx', '-s', '1000000',
                         '-o', trace, '--', *job['argv']])


def traced_pid(strace_pid):
    try:
        with open(f'/proc/{strace_pid}/task/{strace_pid}/children') as f:
            children = f.read().split()
        return int(children[0]) if children else None
    except OSError:
        return None


def state_of(pid):
    try:
        with open(f'/proc/{pid}/stat') as f:
            return f.read().rsplit(')', 1)[1].split()[0]
    except (OSError, IndexError):
        return None


def main():
    job = json.load(sys.stdin)
    trace = tempfile.NamedTemporaryFile(prefix='kernel-terminal-', suffix='.trace', delete=False).name
    output = bytearray()
    pid, master = pty.fork()
    if pid == 0:
        try:
            child(job, trace)
        finally:
            os._exit(127)

    status = None

    def drain(timeout):
        ready, _, _ = select.select([master], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(master, 65536)
        except OSError as e:
            if e.errno != errno.EIO:
                raise
            data = b''
        if not data:
            return None
        output.extend(data)
        return True

    def ended():
        nonlocal status
        if status is None:
            done, st = os.waitpid(pid, os.WNOHANG)
            if done:
                status = st
        return status is not None

    def settle(limit=10.0):
        # Quiet output and a program asleep (in a read, the key wait, or
        # stopped), or gone.
        until = time.monotonic() + limit
        program = None
        while time.monotonic() < until:
            got = drain(QUIET)
            if got:
                continue
            if got is None or ended():
                return
            program = program or traced_pid(pid)
            if program is None:
                continue
            if state_of(program) in ('S', 'T', 't', None):
                return
        raise SystemExit('the program never settled')

    settle()
    sent = 0
    for burst in job['bursts']:
        if ended():
            break
        os.write(master, burst.encode('utf-8'))
        sent += 1
        settle()
        program = traced_pid(pid)
        if '\x1a' in burst and program and state_of(program) in ('T', 't'):
            os.kill(program, signal.SIGCONT)
            settle()
    until = time.monotonic() + 10
    while not ended():
        if time.monotonic() > until:
            os.kill(pid, signal.SIGKILL)
            raise SystemExit('the program never ended')
        drain(0.02)
    while drain(0.05):
        pass
    os.close(master)

    reads = []
    room = None
    with open(trace, encoding='latin-1') as f:
        for line in f:
            m = re.match(r'read\(0, "((?:\\x[0-9a-f]{2})*)"(?:\.\.\.)?, (\d+)\)\s+=\s+(\d+)', line)
            if not m:
                continue
            data = bytes(int(h, 16) for h in re.findall(r'\\x([0-9a-f]{2})', m.group(1)))
            room = room or int(m.group(2))
            reads.append(base64.b64encode(data[:int(m.group(3))]).decode())
    os.unlink(trace)
    if os.WIFSIGNALED(status):
        how = 'signal ' + signal.Signals(os.WTERMSIG(status)).name
    else:
        how = f'exit {os.WEXITSTATUS(status)}'
    json.dump({'output': base64.b64encode(bytes(output)).decode(), 'reads': reads, 'room': room,
               'ended': how, 'keysSent': sent}, sys.stdout)


if __name__ == '__main__':
    main()
