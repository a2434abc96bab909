#!/usr/bin/python3
"""Draws doc/session.png: the typical pass as it looks in an 80x25 terminal, with its colours.

The picture is made from the program's own terminal-mode output: the built varnosk runs under a
pseudo-terminal of 80 columns and 25 lines (TERM=xterm, no answer history), each answer of
tests/transcripts/typical_pass.in is typed once the program waits for it, and the screen is
taken just before the last answer, since that answer clears it. A terminal emulator (pyte)
interprets the bytes; Pillow draws the cells in DejaVu Sans Mono, colours as a dark terminal's.

    session_picture.py                      builds build/session-picture, writes doc/session.png
    session_picture.py --program PROGRAM    draws from another build
    session_picture.py --check              draws, compares with doc/session.png, writes nothing

Fails (exit status 1) when the program does not run the pass to its end, when the screen does
not show the tail of the plain-mode transcript, or, with --check, when the picture differs.
"""

import argparse
import fcntl
import importlib.util
import os
import pty
import select
import struct
import subprocess
import sys
import termios
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def set_up():
    """Has scripts/setup.sh install the drawing tools, then runs on Debian's interpreter."""
    subprocess.run([os.path.join(ROOT, "scripts", "setup.sh"), "picture"], check=True)
    if importlib.util.find_spec("pyte") is None or importlib.util.find_spec("PIL") is None:
        # Another interpreter first on PATH does not see the Debian packages.
        if os.path.realpath(sys.executable) == os.path.realpath("/usr/bin/python3"):
            sys.exit("session_picture.py: pyte or Pillow is missing")
        os.execv("/usr/bin/python3", ["/usr/bin/python3", os.path.abspath(__file__), *sys.argv[1:]])


COLUMNS, LINES = 80, 25
ANSWERS = os.path.join(ROOT, "tests", "transcripts", "typical_pass.in")
PICTURE = os.path.join(ROOT, "doc", "session.png")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
FONT_SIZE_PIXELS = 15
PADDING_PIXELS = 12
# An output quiet this long after an answer means the program is waiting for the next one; a
# pass computes in microseconds, so this only rides out a loaded machine's scheduling.
QUIET_SECONDS = 0.3
ANSWER_TIMEOUT_SECONDS = 10.0

BACKGROUND = (0x1c, 0x1c, 0x1c)
# xterm's default palette for the eight colours of SGR 30 to 37; pyte calls 37 "white".
PALETTE = {
    "black": (0x00, 0x00, 0x00), "red": (0xcd, 0x00, 0x00), "green": (0x00, 0xcd, 0x00),
    "brown": (0xcd, 0xcd, 0x00), "blue": (0x00, 0x00, 0xee), "magenta": (0xcd, 0x00, 0xcd),
    "cyan": (0x00, 0xcd, 0xcd), "white": (0xe5, 0xe5, 0xe5), "default": (0xe5, 0xe5, 0xe5),
}


def build_program():
    """The release program in a build folder of its own, so no other script's cache is touched."""
    build = os.path.join(ROOT, "build", "session-picture")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                    "-DBUILD_TESTING=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "varnosk", "-j", "6"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "varnosk")


def read_until_quiet(descriptor, deadline_seconds):
    """What the program writes until it has been silent for QUIET_SECONDS (or it ends)."""
    received = b""
    deadline = time.monotonic() + deadline_seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([descriptor], [], [], QUIET_SECONDS)
        if not ready:
            if received:
                return received
            continue
        try:
            chunk = os.read(descriptor, 65536)
        except OSError:  # the program has ended and the terminal is gone
            return received
        if not chunk:
            return received
        received += chunk
    sys.exit("session_picture.py: the program did not answer in time")


def run_session(program, answers):
    """The terminal output up to the last answer, and the output after it."""
    pid, descriptor = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", LINES, COLUMNS, 0, 0))
        environment = {"PATH": "/usr/bin:/bin", "TERM": "xterm", "VARNOSK_HISTORY": "",
                       "LANG": "C.UTF-8", "HOME": "/nonexistent"}
        os.execve(program, [program], environment)
    before_last = read_until_quiet(descriptor, ANSWER_TIMEOUT_SECONDS)
    for answer in answers[:-1]:
        os.write(descriptor, answer.encode() + b"\r")
        before_last += read_until_quiet(descriptor, ANSWER_TIMEOUT_SECONDS)
    os.write(descriptor, answers[-1].encode() + b"\r")
    after_last = read_until_quiet(descriptor, ANSWER_TIMEOUT_SECONDS)
    _, status = os.waitpid(pid, 0)
    os.close(descriptor)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit(f"session_picture.py: the program ended with status {status}")
    if b"\x1b[2J" not in after_last:
        sys.exit("session_picture.py: the last answer did not end the run with a clear screen")
    return before_last


def check_screen(screen, program, answers):
    """The screen's lines, echoed answers left out, must end the plain-mode transcript."""
    plain = subprocess.run([program], input="".join(a + "\n" for a in answers).encode(),
                           stdout=subprocess.PIPE, check=True).stdout.decode()
    printed = [line.rstrip() for line in plain.split("\r\n")]
    while printed and not printed[-1]:
        printed.pop()  # the start-up line ends, which plain mode writes at the end
    shown = [line.rstrip() for line in screen.display]
    while shown and not shown[-1]:
        shown.pop()
    shown = [line for line in shown if line not in answers]
    if not shown or printed[-len(shown):] != shown:
        sys.exit("session_picture.py: the screen is not the end of the plain-mode transcript")


def draw(screen):
    font = ImageFont.truetype(FONT, FONT_SIZE_PIXELS)
    cell_width = round(font.getlength("M"))
    ascent, descent = font.getmetrics()
    cell_height = ascent + descent + 2
    image = Image.new("RGB", (2 * PADDING_PIXELS + COLUMNS * cell_width,
                              2 * PADDING_PIXELS + LINES * cell_height), BACKGROUND)
    pen = ImageDraw.Draw(image)
    for row in range(LINES):
        for column in range(COLUMNS):
            cell = screen.buffer[row][column]
            x = PADDING_PIXELS + column * cell_width
            y = PADDING_PIXELS + row * cell_height
            colour = PALETTE.get(cell.fg, PALETTE["default"])
            if (row, column) == (screen.cursor.y, screen.cursor.x):
                pen.rectangle([x, y, x + cell_width - 1, y + cell_height - 1], fill=colour)
                colour = BACKGROUND
            if cell.data != " ":
                pen.text((x, y + 1), cell.data, font=font, fill=colour)
    return image


def main():
    set_up()
    # The drawing tools are there only once set up: imported here, not when the file is read.
    global pyte, Image, ImageChops, ImageDraw, ImageFont
    import pyte
    from PIL import Image, ImageChops, ImageDraw, ImageFont

    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", help="the built varnosk (default: build it)")
    parser.add_argument("--check", action="store_true",
                        help="compare with doc/session.png instead of writing it")
    arguments = parser.parse_args()
    program = os.path.abspath(arguments.program) if arguments.program else build_program()
    with open(ANSWERS, encoding="utf-8") as answers_file:
        answers = answers_file.read().splitlines()

    screen = pyte.Screen(COLUMNS, LINES)
    pyte.ByteStream(screen).feed(run_session(program, answers))
    check_screen(screen, program, answers)
    image = draw(screen)
    if arguments.check:
        committed = Image.open(PICTURE).convert("RGB")
        if committed.size != image.size or ImageChops.difference(committed, image).getbbox():
            sys.exit("session_picture.py: doc/session.png differs from the program's screen;"
                     " run scripts/session_picture.py")
        print("doc/session.png shows the program's screen")
        return
    image.save(PICTURE, optimize=True)
    print(f"wrote doc/session.png ({image.size[0]}x{image.size[1]})")


if __name__ == "__main__":
    main()
