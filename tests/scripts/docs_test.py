#!/usr/bin/env python3
"""scripts/docs.py on a small tree of its own: it fails on lists that differ from their sources
and on paths, links and commands that the tree lacks, each with its line; --write makes the
lists, keeping their prose; and the tree passes once that prose is written.

    docs_test.py [ROOT]      (default: the repository this file is in)
"""

import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
    ROOT = pathlib.Path(sys.argv.pop(1)).resolve()
SCRIPT = ROOT / "scripts" / "docs.py"

STAGES = """#!/usr/bin/env bash
[ "$1" = --list-stages ] && printf '%s\\n' first second
"""
HELP = """#!/usr/bin/env python3
print("Usage: varnosk\\n\\nOptions:\\n  -h, --help        print this help\\n"
      "      --tonight DATE  the night's sky\\n\\nThe manual: man varnosk")
"""
FILES = {
    "scripts/test.sh": STAGES,
    "scripts/setup.sh": STAGES,
    "scripts/bench.sh": "#!/usr/bin/env bash\n# --quick runs less\necho \"${VARNOSK_ROUNDS:-3}\"\n",
    "CMakePresets.json": '{"configurePresets": [{"name": "base", "hidden": true},'
                         ' {"name": "release", "displayName": "the release build"}],'
                         ' "buildPresets": [{"name": "release"}]}',
    "app/clock.cpp": 'const char* zone = std::getenv("VARNOSK_ZONE");\n',
    "doc/notes.md": "Notes.\n",
    "README.md": textwrap.dedent("""\
        # A tree

        See [the notes](doc/notes.md), [none](doc/none.md), `app/clock.cpp`, `app/gone.cpp`.

        <!-- made by scripts/docs.py: stages -->
        | stage | what it runs |
        |---|---|
        | first | the first checks |
        | old | a stage that went |
        <!-- made by scripts/docs.py: end -->

        <!-- made by scripts/docs.py: presets -->
        <!-- made by scripts/docs.py: end -->

        <!-- made by scripts/docs.py: variables -->
        <!-- made by scripts/docs.py: end -->

        ```sh
        ./scripts/test.sh first third
        ./scripts/bench.sh --quick --slow
        cmake --preset release && cmake --build --preset debug
        varnosk --help | varnosk --tonight 2027-01-04 --verbose
        ./scripts/missing.sh
        ```
        """),
    "doc/varnosk.1.in": textwrap.dedent("""\
        .TH VARNOSK 1 2027-01-04 "varnosk" "User Commands"
        .SH OPTIONS
        .\\" made by scripts/docs.py: options
        .TP
        .BR \\-h ", " \\-\\-help
        Print a short usage.
        .TP
        .B \\-\\-gone
        An option of before.
        .TP
        .BI \\-\\-tonight " DATE"
        The night.
        .RS
        .TP
        .B \\-\\-at
        A sub-option, kept with it.
        .RE
        .\\" made by scripts/docs.py: end
        .SH ENVIRONMENT
        .\\" made by scripts/docs.py: environment
        .\\" made by scripts/docs.py: end
        """),
}


class Documents(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="varnosk-docs-")
        self.tree = pathlib.Path(self.folder.name)
        for name, text in FILES.items():
            (self.tree / name).parent.mkdir(parents=True, exist_ok=True)
            (self.tree / name).write_text(text)
        self.program = self.tree / "varnosk_stand_in"
        self.program.write_text(HELP)
        self.program.chmod(0o755)

    def tearDown(self):
        self.folder.cleanup()

    def docs(self, *arguments):
        done = subprocess.run([sys.executable, str(SCRIPT), *arguments, "--program",
                               str(self.program), str(self.tree)],
                              capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout + done.stderr

    def test_what_is_planted_fails_with_its_line(self):
        status, said = self.docs()
        self.assertEqual(status, 1, said)
        for fault in ["README.md:3: doc/none.md: no such file",
                      "README.md:3: app/gone.cpp: no such file",
                      "README.md:19: scripts/test.sh third: no such stage",
                      "README.md:20: scripts/bench.sh --slow: no such option",
                      "README.md:21: debug: no such preset",
                      "README.md:22: varnosk --verbose: no such option of the program",
                      "README.md:23: scripts/missing.sh: no such script",
                      "-| old | a stage that went |",
                      "+| second | (say what it does) |",
                      "the lists of README.md, doc/varnosk.1.in differ from their sources"]:
            self.assertIn(fault, said)
        for sound in ["first: no such", "--quick", "release: no such", "--tonight", "notes.md"]:
            self.assertNotIn(sound, said.replace("+| first", ""))

    def test_write_makes_the_lists_and_keeps_their_prose(self):
        self.docs("--write")
        readme = (self.tree / "README.md").read_text()
        for made in ["| first | the first checks |", "| second | (say what it does) |",
                     "| `release` | configure, build | the release build |",
                     "| `VARNOSK_ROUNDS` | `scripts/bench.sh` | (say what it does) |"]:
            self.assertIn(made, readme)
        self.assertNotIn("old", readme)
        self.assertNotIn("`base`", readme)
        manual = (self.tree / "doc/varnosk.1.in").read_text()
        self.assertIn('.TP\n.BR \\-h ", " \\-\\-help\nPrint a short usage.\n'
                      '.TP\n\\fB\\-\\-tonight\\fR \\fIDATE\\fR\nThe night.\n.RS\n.TP\n'
                      '.B \\-\\-at\nA sub-option, kept with it.\n.RE\n', manual)
        self.assertIn(".TP\n.B VARNOSK_ZONE\n(say what it does)\n", manual)
        self.assertEqual(manual.count("\\-\\-at"), 1)
        self.assertNotIn("gone", manual)
        # Written, and the planted commands mended: the tree passes.
        for name in ("README.md", "doc/varnosk.1.in"):
            text = (self.tree / name).read_text().replace("(say what it does)", "Said.")
            (self.tree / name).write_text(text.split("```sh")[0].replace(
                ", [none](doc/none.md)", "").replace(", `app/gone.cpp`", ""))
        status, said = self.docs()
        self.assertEqual(status, 0, said)


if __name__ == "__main__":
    unittest.main()
