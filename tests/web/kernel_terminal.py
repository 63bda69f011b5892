#!/usr/bin/env python3
"""One run of a native program on a pseudo-terminal this script owns, in
the kernel's default cooked mode with UTF-8 input, the program traced so
that every read of its standard input is seen.

Reads one job as JSON on standard input:
  {"argv": [...], "strace": "strace", "columns": N, "rows": N,
   "bursts": ["keys", ...]}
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
    os.execvp(job['strace'], ['strace', '-qq', '-I4', '-e', 'trace=read', '-xx', '-s', '1000000',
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


def syscall_of(pid):
    # The number of the call the process sleeps in, and its first argument.
    try:
        with open(f'/proc/{pid}/syscall') as f:
            return tuple(f.read().split()[:2])
    except (OSError, IndexError):
        return None


def main():
    job = json.load(sys.stdin)
    trace = tempfile.NamedTemporaryFile(prefix='kernel-terminal-', suffix='.trace', delete=False).name
    output = bytearray()
    master, slave = pty.openpty()
    pid = os.fork()
    if pid == 0:
        try:
            os.close(master)
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            os.close(slave)
            child(job, trace)
        finally:
            os._exit(127)

    def unread():
        # What the program could read now and has not: a whole line in
        # cooked mode, any byte at the key wait.
        return struct.unpack('i', fcntl.ioctl(slave, termios.FIONREAD, b'\0\0\0\0'))[0]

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
            program = traced_pid(pid)
            if program and state_of(program) in ('Z', 'X'):
                # Gone, but strace has yet to follow it out.
                done, st = os.waitpid(pid, 0)
            else:
                done, st = os.waitpid(pid, os.WNOHANG)
            if done:
                status = st
        return status is not None

    # The number of the system call read, taken from the program asleep
    # in its first read; the key wait's drain, asleep in a poll, is not
    # settled yet.
    read_call = None

    def settle(limit=10.0):
        # Quiet output and a program asleep in a read, or stopped, or gone.
        nonlocal read_call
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
            state = state_of(program)
            if state is None:
                # Gone: strace follows it out.
                while not ended():
                    drain(0.01)
                return
            if state == 'T':
                return
            if state == 'S' and unread() == 0:
                call = syscall_of(program)
                if read_call is None and call and call[1] == '0x0':
                    read_call = call[0]
                if call and call[0] == read_call:
                    return
        raise SystemExit('the program never settled')

    settle()
    sent = 0
    for burst in job['bursts']:
        if ended():
            break
        os.write(master, burst.encode('utf-8'))
        sent += 1
        # The kernel takes the keys in on its own time.
        time.sleep(0.02)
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
    os.close(slave)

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
