#!/usr/bin/env python3
"""scripts/wine_run.sh runs once more a run that wine failed to start (status 1, nothing
written) or whose loader failed at exit (status 127, its assertion as the last line on standard
error), and counts it; any other run, a message of the program's own among them, is passed
through as it came. A stand-in for wine plays each case.

    wine_run_test.py [ROOT]      (default: the repository this file is in)
"""

import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
    ROOT = pathlib.Path(sys.argv.pop(1)).resolve()
SCRIPT = ROOT / "scripts" / "wine_run.sh"

LOADER = ("Inconsistency detected by ld.so: dl-fini.c: 87: _dl_fini: Assertion "
          "`i < nloaded' failed!\n")

# Plays its first run as told (status, output, error), then a good run: the input echoed.
STAND_IN = """#!/usr/bin/env python3
import pathlib, sys
runs = pathlib.Path(sys.argv[0]).with_name("runs")
count = int(runs.read_text()) if runs.exists() else 0
runs.write_text(str(count + 1))
data = sys.stdin.read()
if count == 0:
    status, out, err = {first!r}
    sys.stdout.write(out)
    sys.stderr.write(err)
    sys.exit(status)
sys.stdout.write("again: " + data)
"""

# (what, first run's status, output, error, run again?)
CASES = [
    ("a silent start", 1, "", "", True),
    ("the loader failing at exit", 127, "all of it\n", "warning\n" + LOADER, True),
    ("a good run", 0, "all of it\n", "", False),
    ("the program's own failure", 1, "", "varnosk: cannot write to standard output\n", False),
    ("the loader's words from the program", 1, "all of it\n", LOADER, False),
    ("the loader's words quoted", 127, "", "varnosk: " + LOADER, False),
    ("the loader's words before more", 127, "", LOADER + "later\n", False),
]


def run(folder, wine_text, arguments, **environment):
    """wine_run.sh with the stand-in for wine in its own prefix: (status, out, err, retries)."""
    work = pathlib.Path(folder)
    wine = work / "wine"
    wine.write_text(wine_text)
    wine.chmod(0o755)
    prefix = work / "prefix"
    prefix.mkdir()
    (prefix / "system.reg").touch()
    environment = dict(os.environ, VARNOSK_WINE=str(wine), VARNOSK_WINEPREFIX=str(prefix),
                       **environment)
    done = subprocess.run(["bash", str(SCRIPT), *arguments], input="answers\n", env=environment,
                          capture_output=True, text=True, timeout=60)
    retries = work / "prefix.retries"
    lines = retries.read_text().splitlines() if retries.exists() else []
    return (done.returncode, done.stdout, done.stderr), lines


class Retries(unittest.TestCase):
    def test_cases(self):
        for what, status, out, err, again in CASES:
            with self.subTest(what), tempfile.TemporaryDirectory(prefix="varnosk-wine-") as folder:
                result, retries = run(folder, STAND_IN.format(first=(status, out, err)),
                                      ["program.exe", "--csv"])
                if again:
                    self.assertEqual(result, (0, "again: answers\n", ""))
                    self.assertEqual(len(retries), 1)
                    self.assertIn("program.exe --csv", retries[0])
                else:
                    self.assertEqual(result, (status, out, err))
                    self.assertEqual(retries, [])

    def test_a_second_failure_is_passed_on(self):
        with tempfile.TemporaryDirectory(prefix="varnosk-wine-") as folder:
            result, retries = run(
                folder, "#!/bin/sh\necho out\nprintf '%s' \"$LOADER\" >&2\nexit 127\n",
                ["program.exe"], LOADER=LOADER)
            self.assertEqual(result, (127, "out\n", LOADER))
            self.assertEqual(len(retries), 1)


if __name__ == "__main__":
    unittest.main()
