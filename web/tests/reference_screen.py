#!/usr/bin/python3
"""Prints, as JSON, the screen that the native program leaves in an 80x25 terminal just before
the last answer of a list: each row's characters and the colour of each cell.

The program runs under a pseudo-terminal with its line editor (as scripts/session_picture.py
runs it), each answer typed once it waits for it; the last answer is not typed, the program is
ended instead. pyte interprets what it wrote. The browser tests
compare the page's terminal with it cell by cell.

    reference_screen.py PROGRAM ANSWERS_FILE
"""

import fcntl
import json
import os
import pty
import signal
import struct
import sys
import termios

import pyte  # Debian's python3-pyte, which scripts/setup.sh web installs

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import session_picture  # noqa: E402


def run_until_last(program, answers):
    """The terminal output up to the moment the program waits for the last answer."""
    pid, descriptor = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ,
                    struct.pack("HHHH", session_picture.LINES, session_picture.COLUMNS, 0, 0))
        environment = {"PATH": "/usr/bin:/bin", "TERM": "xterm", "VARNOSK_HISTORY": "",
                       "LANG": "C.UTF-8", "HOME": "/nonexistent"}
        os.execve(program, [program], environment)
    timeout = session_picture.ANSWER_TIMEOUT_SECONDS
    shown = session_picture.read_until_quiet(descriptor, timeout)
    for answer in answers[:-1]:
        os.write(descriptor, answer.encode() + b"\r")
        shown += session_picture.read_until_quiet(descriptor, timeout)
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(descriptor)
    return shown


def main():
    program, answers_path = sys.argv[1], sys.argv[2]
    with open(answers_path, encoding="utf-8") as answers_file:
        answers = answers_file.read().split("\n")
    if answers and answers[-1] == "":
        answers.pop()
    screen = pyte.Screen(session_picture.COLUMNS, session_picture.LINES)
    pyte.ByteStream(screen).feed(run_until_last(program, answers))
    rows = []
    for row in range(session_picture.LINES):
        cells = [screen.buffer[row][column] for column in range(session_picture.COLUMNS)]
        rows.append({"text": "".join(cell.data for cell in cells),
                     "colours": [cell.fg for cell in cells]})
    json.dump({"rows": rows, "cursor": [screen.cursor.x, screen.cursor.y]}, sys.stdout)


if __name__ == "__main__":
    main()
