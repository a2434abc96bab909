#!/usr/bin/env python3
"""scripts/check_docs.py over a copy of the tracked tree (not a git clone, as a release tarball):
a script planted in doc/testing.md and an option of the test command planted in the README each
fail it, naming the line, whatever the documents hold besides; and a table of names of each kind,
written into documents of its own, fails exactly on the names that the tree does not have.

    check_docs_test.py [ROOT]      (default: the repository this file is in)
"""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]
if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
    ROOT = pathlib.Path(sys.argv.pop(1)).resolve()
SCRIPT = ROOT / "scripts" / "check_docs.py"

# Each line of a fixture page, and whether the check must fail on it. A page's other lines are
# blank, so that every case is a paragraph of its own.
MARKDOWN_CASES = [
    # repository paths, globs, placeholders; what is not the repository's is left alone
    ("`scripts/check_layers.py` and `tests/transcripts/<case>.in`", False),
    ("`cmake/presets/*.json`, `platform.hpp`, [the layer check](../scripts/check_layers.py)", False),
    ("`scripts/no_such_script.sh`", True),
    ("`cmake/presets/*.yaml`", True),
    ("[testing](no_such_page.md)", True),
    ("`no_such_header.hpp`", True),
    ("`service_worker.js` and `<engine>-planted_shot.png`, which the build writes", False),
    ("`<engine>-no_such_picture.png`", True),
    ("`build/nothing/here`, `/usr/share/x`, `~/.local/x`, `bin/varnosk`, `%LOCALAPPDATA%`", False),
    # scripts: the script, its options, the stages of test.sh and setup.sh, web.sh's commands
    ("`./scripts/test.sh soft package` and `./scripts/setup.sh web`", False),
    ("`./scripts/test.sh --no-such-option`", True),
    ("`./scripts/test.sh release sotf`", True),
    ("`./scripts/setup.sh bench`", False),
    ("`./scripts/web.sh picture` and `scripts/compare_backends.sh --second armhf-linux 1000`",
     False),
    ("`./scripts/web.sh publish`", True),
    ("`python3 scripts/compare_backends.py --first a --second b --counts 5`", True),
    # presets, asked of cmake, each of its kind; a base preset counts for a span only
    ("`cmake --workflow --preset package` and `cmake --build --preset web`", False),
    ("`cmake --build --preset package`", True),
    ("`cmake --preset cross`", True),
    ("the presets `aarch64-linux`, `armhf-linux` and `s390x-linux`; the preset `cross`", False),
    ("the presets `aarch64-linux` and `arm-linux`", True),
    ("the workflow `windows-x86_64`", False),
    # stages of the test command
    ("the `dist` stage, and its first stage, `layers`", False),
    ("the `package-arm64` stage", True),
    # ctest's tests and labels
    ("`layers.tree`, `transcript.*`, `ctest --test-dir b -L end_to_end -R accuracy`", False),
    ("`layers.no_such_test`", True),
    ("`ctest -L no_such_label`", True),
    ("`transcript.txt` and `ephem.J2000`", False),
    # CMake and environment variables
    ("`-DVARNOSK_EXTENDED=soft`, `BUILD_TESTING=OFF`, `VARNOSK_JOBS`, `NO_COLOR` and `TERM`",
     False),
    ("`cmake -DVARNOSK_EXTENDED_X87=0 --preset release`", True),
    ("`VARNOSK_NO_SUCH_VARIABLE`", True),
    ("the x87 backend is the build's choice (`VARNOSK_EXTENDED_X87`)", True),
    ("the build derives `VARNOSK_EXTENDED_X87` from the backend", False),
    # symbols, and a symbol in the file named
    ("`platform::announce_question`, `DialogueState`, `ensure_cross_build` in `scripts/setup.sh`",
     False),
    ("`platform::no_such_function`", True),
    ("`ensure_cross_build` in `scripts/common.sh`", True),
    # the program's options
    ("`varnosk --csv < answers.txt`", False),
    ("`varnosk --cvs`", True),
]

MARKDOWN_BLOCK = """```sh
./scripts/test.sh layers lint
cd web
node tests/browser_test.js chromium ../build/web
xvfb-run -a node tests/no_such_test.js
cd ..
VARNOSK_JOBS=4 ./scripts/test.sh soft \\
    --no-such-option
```
"""
# The lines of the block above (from its fence) that must fail, and the name each names; a
# command continued over lines is named by its first.
MARKDOWN_BLOCK_FAILURES = {4: "web/tests/no_such_test.js", 6: "scripts/test.sh --no-such-option"}

MANUAL = r""".TH VARNOSK 1
.SH OPTIONS
.BR \-\-csv ", " \-h
.B \-\-cvs
.SH ENVIRONMENT
.TP
.B NO_COLOR
.TP
.B NO_SUCH_COLOUR
.SH RECORDS
.BR julian_day ", " no_such_field
.IR $XDG_STATE_HOME/varnosk/history
.EX
printf \(aq22\en\(aq | varnosk \-\-json | jq \-r .
.EE
"""
MANUAL_FAILURES = {4: "--cvs", 9: "NO_SUCH_COLOUR", 11: "no_such_field"}


def copy_tree(target):
    """The tracked files of the repository (every file, where it is not a git clone)."""
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z"], capture_output=True,
                            text=True, check=False)
    if listed.returncode == 0 and listed.stdout:
        files = [f for f in listed.stdout.split("\0") if f and (ROOT / f).is_file()]
    else:
        files = [str(p.relative_to(ROOT)) for p in ROOT.rglob("*") if p.is_file()
                 and not {"build", "node_modules", ".git"} & set(p.relative_to(ROOT).parts)]
    for relative in files:
        (target / relative).parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(ROOT / relative, target / relative)


class CheckDocs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="varnosk-docs-")
        cls.tree = pathlib.Path(cls.folder.name)
        copy_tree(cls.tree)
        # What a test of the copy writes, by a pattern of its name.
        (cls.tree / "web" / "tests" / "planted_shot.js").write_text(
            "await page.screenshot({path: `${engine}-planted_shot.png`});\n", encoding="utf-8")
        cls.documents = {p: p.read_text(encoding="utf-8") for p in cls.document_paths()}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    @classmethod
    def document_paths(cls):
        """The pages and the manual (doc/varnosk.1, or its source doc/varnosk.1.in) of the copy."""
        return [p for p in [cls.tree / "README.md", cls.tree / "doc" / "varnosk.1",
                            cls.tree / "doc" / "varnosk.1.in", *(cls.tree / "doc").glob("*.md")]
                if p.exists()]

    def remove_documents(self):
        for path in self.document_paths():
            path.unlink()

    def tearDown(self):
        self.remove_documents()
        for path, text in self.documents.items():
            path.write_text(text, encoding="utf-8")

    def check(self):
        run = subprocess.run([sys.executable, str(SCRIPT), str(self.tree)], capture_output=True,
                             text=True, check=False)
        return run.returncode, run.stdout, run.stderr

    def plant(self, relative, text):
        """Appends the text to a document; returns the number of its first line."""
        path = self.tree / relative
        before = path.read_text(encoding="utf-8")
        path.write_text(before + "\n" + text, encoding="utf-8")
        return before.count("\n") + 2

    def test_a_script_planted_in_the_testing_page_fails(self):
        line = self.plant("doc/testing.md", "Then run `scripts/no_such_script.sh` on its own.\n")
        status, output, errors = self.check()
        self.assertEqual(status, 1, output + errors)
        self.assertIn(f"doc/testing.md:{line}: scripts/no_such_script.sh: no such file", output)

    def test_an_option_of_the_test_command_planted_in_the_readme_fails(self):
        line = self.plant("README.md", "```sh\n./scripts/test.sh --no-such-option\n```\n")
        status, output, errors = self.check()
        self.assertEqual(status, 1, output + errors)
        self.assertIn(f"README.md:{line + 1}: scripts/test.sh --no-such-option: no such option",
                      output)

    def test_each_kind_fails_on_what_the_tree_does_not_have(self):
        self.remove_documents()
        page = "\n\n".join(case for case, _ in MARKDOWN_CASES) + "\n\n"
        block_start = page.count("\n") + 1
        (self.tree / "doc" / "cases.md").write_text(page + MARKDOWN_BLOCK, encoding="utf-8")
        (self.tree / "doc" / "varnosk.1").write_text(MANUAL, encoding="utf-8")
        status, output, errors = self.check()
        self.assertEqual(status, 1, output + errors)
        failed = {}
        for document, number, rest in re.findall(r"^([^:\n]+):(\d+): (.*)$", output, re.M):
            failed.setdefault((document, int(number)), []).append(rest)
        expected_lines = set()
        for index, (case, fails) in enumerate(MARKDOWN_CASES):
            number = 2 * index + 1
            with self.subTest(case=case):
                self.assertEqual(("doc/cases.md", number) in failed, fails,
                                 failed.get(("doc/cases.md", number)))
            if fails:
                expected_lines.add(("doc/cases.md", number))
        for offset, name in MARKDOWN_BLOCK_FAILURES.items():
            key = ("doc/cases.md", block_start + offset)
            expected_lines.add(key)
            with self.subTest(block_line=offset):
                self.assertTrue(any(f.startswith(name + ":") for f in failed.get(key, [])),
                                failed)
        for number, name in MANUAL_FAILURES.items():
            expected_lines.add(("doc/varnosk.1", number))
            with self.subTest(manual_line=number):
                self.assertTrue(any(f.startswith(name + ":")
                                    for f in failed.get(("doc/varnosk.1", number), [])), failed)
        self.assertEqual(set(failed) - expected_lines, set(), output)
        self.assertTrue(output.endswith(f"\n{len(sum(failed.values(), []))} names in the documents "
                                        "that the tree does not have\n"), output)

    def test_names_that_exist_pass_with_a_count_of_their_kinds(self):
        self.remove_documents()
        (self.tree / "doc" / "varnosk.1").write_text(".B \\-\\-json\n", encoding="utf-8")
        (self.tree / "doc" / "good.md").write_text(
            "".join(case + "\n\n" for case, fails in MARKDOWN_CASES if not fails),
            encoding="utf-8")
        status, output, errors = self.check()
        self.assertEqual(status, 0, output + errors)
        self.assertRegex(output, r"^\d+ names in 2 documents exist \(.*\d+ presets.*\)\n$")


if __name__ == "__main__":
    unittest.main()
