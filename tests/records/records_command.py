#!/usr/bin/env python3
"""The record modes as commands, with real descriptors: wrong arguments, a full device, and a
terminal, where they still write no escape sequence and keep no history.

    records_command.py --program PROGRAM
"""

import argparse
import os
import pty
import select
import subprocess
import sys
import tempfile

TYPICAL = b"22 0\n-5\n1997\n6\n16\n75\n1\n5\n40\n2\n"


def check_wrong_arguments(program, faults):
    for arguments in (["--csv", "--json"], ["--json", "--csv"], ["--csv", "x"],
                      ["--json", "--help"], ["-V", "--csv"], ["--csv="], ["--jsonl"]):
        done = subprocess.run([program, *arguments], input=TYPICAL, capture_output=True)
        named = arguments[1] if len(arguments) > 1 else arguments[0]
        expected = f"varnosk: unknown argument '{named}'; see 'varnosk --help'\n".encode()
        if done.returncode != 2 or done.stdout or done.stderr != expected:
            faults.append(f"{arguments}: status {done.returncode}, {done.stderr!r}")


def check_full_device(program, faults):
    for mode in ("--csv", "--json"):
        with open("/dev/full", "wb") as full:
            done = subprocess.run([program, mode], input=TYPICAL, stdout=full,
                                  stderr=subprocess.PIPE)
        expected = b"varnosk: cannot write to standard output: No space left on device\n"
        if done.returncode != 1 or done.stderr != expected:
            faults.append(f"{mode} on /dev/full: status {done.returncode}, {done.stderr!r}")


def run_on_terminal(program, mode, environment):
    """The program with standard input and output on a pseudo-terminal; all it wrote there."""
    pid, terminal = pty.fork()
    if pid == 0:
        os.execve(program, [program, mode], environment)
    os.write(terminal, TYPICAL)
    output = b""
    while True:
        ready, _, _ = select.select([terminal], [], [], 10)
        if not ready:
            os.kill(pid, 9)
            break
        try:
            chunk = os.read(terminal, 4096)
        except OSError:  # the child has gone
            break
        if not chunk:
            break
        output += chunk
    _, status = os.waitpid(pid, 0)
    os.close(terminal)
    return os.waitstatus_to_exitcode(status), output


def check_terminal(program, faults):
    with tempfile.TemporaryDirectory() as folder:
        history = os.path.join(folder, "history")
        environment = {"TERM": "xterm-256color", "VARNOSK_HISTORY": history, "PATH": "/usr/bin"}
        for mode, expected in (("--csv", b"1,22,0,-5,3,0,1997,6,16,2450615.50,"),
                               ("--json", b'{"pass":1,"local_hours":22,')):
            status, output = run_on_terminal(program, mode, environment)
            if status != 0:
                faults.append(f"{mode} at a terminal: status {status}")
            if b"\x1b" in output:
                faults.append(f"{mode} at a terminal wrote an escape sequence: {output!r}")
            if expected not in output or b"VARNOSK" in output:
                faults.append(f"{mode} at a terminal: no record, or the banner: {output!r}")
        if os.path.exists(history):
            faults.append("the record modes kept a history")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    args = parser.parse_args()
    faults = []
    check_wrong_arguments(args.program, faults)
    check_full_device(args.program, faults)
    check_terminal(args.program, faults)
    print("\n".join(faults) if faults else "the record modes as commands: all checks hold")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
