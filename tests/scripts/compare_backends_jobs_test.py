#!/usr/bin/env python3
"""scripts/compare_backends.py runs no more programs at once than VARNOSK_JOBS allows, on a
machine shared with other work: each stand-in program notes how many of them run beside it.

    compare_backends_jobs_test.py [ROOT]      (default: the repository this file is in)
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
SCRIPT = ROOT / "scripts" / "compare_backends.py"

# A program that reads its input, writes nothing, and records how many copies of it run at once.
STAND_IN = """
import os, pathlib, sys, time
sys.stdin.read()
running = pathlib.Path(sys.argv[1])
mine = running / str(os.getpid())
mine.touch()
with open(running.parent / "seen", "a") as seen:
    seen.write(f"{len(list(running.iterdir()))}\\n")
time.sleep(0.05)
mine.unlink()
"""


class Jobs(unittest.TestCase):
    def compare(self, environment_jobs):
        with tempfile.TemporaryDirectory(prefix="varnosk-jobs-") as folder:
            work = pathlib.Path(folder)
            (work / "running").mkdir()
            program = work / "stand_in.py"
            program.write_text(STAND_IN)
            command = f"{sys.executable} {program} {work / 'running'}"
            environment = dict(os.environ, VARNOSK_JOBS=environment_jobs)
            done = subprocess.run(
                [sys.executable, str(SCRIPT), "--first", command, "--second", command,
                 "--count", "24", "--findings", str(work / "findings")],
                env=environment, capture_output=True, text=True, timeout=300)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            seen = [int(line) for line in (work / "seen").read_text().split()]
            return done.stdout, max(seen)

    def test_the_cap_holds(self):
        cores = len(os.sched_getaffinity(0))
        cap = min(2, cores)
        output, most = self.compare(str(cap))
        self.assertIn(f"by {cap} workers", output)
        self.assertLessEqual(most, cap)

    def test_a_cap_that_is_no_number_leaves_the_cores(self):
        output, _ = self.compare("many")
        self.assertIn(f"by {len(os.sched_getaffinity(0))} workers", output)


if __name__ == "__main__":
    unittest.main()
