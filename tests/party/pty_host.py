#!/usr/bin/env python3
"""Runs a program in a pseudo-terminal, as a player's terminal would: what comes on this
script's standard input is typed at it (the host's own keyboard in the party tests), what it
draws is read and dropped (or kept in the file named by --log), and the script ends with it.

    python3 pty_host.py [--columns N] [--rows N] [--log FILE] -- PROGRAM ARGS...
"""
import argparse
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--columns', type=int, default=120)
    parser.add_argument('--rows', type=int, default=40)
    parser.add_argument('--log')
    parser.add_argument('program', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    program = args.program[1:] if args.program[:1] == ['--'] else args.program
    pid, master = pty.fork()
    if pid == 0:
        os.execvp(program[0], program)
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack('HHHH', args.rows, args.columns, 0, 0))
    os.kill(pid, signal.SIGWINCH)
    log = open(args.log, 'wb') if args.log else None
    stdin = sys.stdin.fileno()
    inputs = [master, stdin]
    status = 0
    while True:
        ready, _, _ = select.select(inputs, [], [], 0.5)
        if master in ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b''
            if not data:
                break
            if log:
                log.write(data)
                log.flush()
        if stdin in ready:
            data = os.read(stdin, 4096)
            if data:
                os.write(master, data)
            else:
                inputs.remove(stdin)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status) if hasattr(os, 'waitstatus_to_exitcode') else status >> 8)


if __name__ == '__main__':
    main()
