#!/usr/bin/env python3
"""Fails when the README, doc/*.md or the manual page name something that the tree does not have.

    check_docs.py [--verbose] [ROOT]      (default: the repository this script is in)

--verbose prints every name checked, with its kind, before the result.

What is looked at: the code spans and the fenced code blocks of the Markdown pages and their
relative links; the bold and italic words and the example blocks of the manual page,
doc/varnosk.1 (or doc/varnosk.1.in, its source, where the build fills in the version). A name is
checked when it is one of these kinds, each found in the tracked files (git ls-files; a copy that
is not a git clone: every file but build/, node_modules/ and .git) or asked of the tool that owns
it:

  path      a span with a "/" whose first part is a folder or file at the top of the tree
            (`tests/<case>.in` and `*.json` match one file at least), or a bare file name with a
            source's extension: a tracked file, or one the build writes (the name occurs in the
            tree). build/, /usr/..., ~, %LOCALAPPDATA%, URLs and an installed tree's bin/ or
            share/ are not the repository's and are left alone.
  script    a command (span or code line) running scripts/X: X is there, each --option it is
            given occurs in X or a file X sources; the words of test.sh and setup.sh are their
            stages (asked: --list-stages), web.sh's first word one of its usage line.
  preset    cmake --preset, --build --preset, --workflow --preset, ctest --preset, and a span
            right after "preset(s)" or "workflow": a preset of that kind (cmake --list-presets=all;
            a base preset, hidden from that list, counts for a span).
  stage     a span right before or after "stage": a stage of scripts/test.sh.
  test      GROUP.NAME where GROUP is a group of ctest's tests (add_test, TEST()), `ctest -R`
            and `ctest -L`: a test of that name, a test the pattern matches, a label.
  variable  an upper-case name with "_" (and a list that goes on from one), NAME=value, -DNAME:
            an environment variable read in the tree (getenv, $NAME, ENV{NAME}, process.env), or
            a CMake cache variable (option, set CACHE, find_*, a preset's cacheVariables, CMAKE_*).
            A name the build only derives (a compile definition, a plain set) fails when given a
            value, or when its clause calls it an option or a choice (and says no "not", "no" or
            "derived").
  symbol    a name with "::", a snake_case or CamelCase name (the manual's record fields among
            them), "`X` in `path`": the name occurs in the tree outside the documents (and
            outside this check and its test); in the path named, for the last.
  option    the program's options (varnosk --x, and the manual's bold -x, --x): in
            app/options.cpp.

In the manual, the bold and italic words are looked at as options, as variables (upper-case with
"_", $NAME, and the tags of ENVIRONMENT) and as symbols; its prompts, keys and section names are
left alone.

Anything else (prose in spans, other tools' options, package names) is left alone: a span that
is not clearly one kind is skipped rather than guessed at. Each failure is one line,
DOCUMENT:LINE: NAME: WHAT, and the status is 1.
"""

import fnmatch
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys

VERBOSE = "--verbose" in sys.argv[1:]
ARGUMENTS = [a for a in sys.argv[1:] if a != "--verbose"]
ROOT = pathlib.Path(ARGUMENTS[0] if ARGUMENTS else pathlib.Path(__file__).parents[1]).resolve()

SKIPPED_FOLDERS = {"build", "node_modules", ".git"}
# A bare file name with one of these is a file of the tree; others (.txt, .exe, .deb, .o, .so,
# .html) are as often the user's or an artifact's.
SOURCE_EXTENSIONS = {"cpp", "hpp", "inc", "py", "sh", "cmake", "js", "json", "md", "png"}
# What ends a file's name, so that transcript.txt is no test of the group transcript.
FILE_EXTENSIONS = SOURCE_EXTENSIONS | {"txt", "in", "out", "err", "log", "csv", "deb", "zip", "gz",
                                       "exe", "html", "wasm", "o", "so", "1"}
CMAKE_STANDARD = {"BUILD_TESTING", "BUILD_SHARED_LIBS"}
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
UPPER = r"[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+"
# snake_case, and CamelCase of two words or more: the names of functions, types and targets.
SNAKE = re.compile(r"^(?:[a-z][a-z0-9]*(?:_[a-z0-9]+)+|[A-Z][a-z0-9]+(?:[A-Z][A-Za-z0-9]*)+)"
                   r"(?:\(\))?$")
SCRIPT_WORD = re.compile(r"^(?:\./)?scripts/[A-Za-z0-9_.-]+$")
# A word of a synopsis rather than of a command: [ARCH...], <stage>, STAGE.
PLACEHOLDER = re.compile(r"[\[\]<>]|\.\.\.|^[A-Z]+$")
# Spans that go on with the kind of the span before them: `a`, `b` and `c`.
LIST_GOES_ON = re.compile(r"\s*(?:,|,?\s*and|,?\s*or)\s*")
# The words that make the span after them a preset (of a kind) or a stage.
NAMED_BEFORE = re.compile(r"\b(?:(configure|build|test|package|workflow)\s+)?presets?\s*\(?\s*$"
                          r"|\b(workflow)\s*$|\b(stages?),?\s*$")
OWN_FILES = {"scripts/check_docs.py", "tests/scripts/check_docs_test.py"}


class Tree:
    """The tracked files and their texts, and what the tools say of the tree."""

    def __init__(self, root):
        self.root = root
        self.files = self._list()
        self.file_set = set(self.files)
        self.folders = {str(pathlib.PurePosixPath(f).parent) for f in self.files}
        for folder in list(self.folders):
            parts = folder.split("/")
            self.folders.update("/".join(parts[:n]) for n in range(1, len(parts)))
        self.top = {f.split("/")[0] for f in self.files}
        self.basenames = {f.rsplit("/", 1)[-1] for f in self.files}
        self._texts = {}
        # The tree outside the documents: every text but the Markdown pages, doc/, and this check
        # and its test, which name what does not exist on purpose.
        self.code = [f for f in self.files if not f.endswith(".md") and not f.startswith("doc/")
                     and f not in OWN_FILES and self.text(f)]
        self.code_text = "\n".join(self.text(f) for f in self.code)
        self.code_words = set(WORD.findall(self.code_text))

    def _list(self):
        try:
            listed = subprocess.run(["git", "-C", str(self.root), "ls-files", "-z"],
                                    capture_output=True, check=True, text=True).stdout
            inside = subprocess.run(["git", "-C", str(self.root), "rev-parse", "--show-prefix"],
                                    capture_output=True, check=True, text=True).stdout.strip()
            if not inside:
                files = [f for f in listed.split("\0") if f and (self.root / f).is_file()]
                if files:
                    return sorted(files)
        except (OSError, subprocess.CalledProcessError):
            pass
        files = []
        for folder, subfolders, names in os.walk(self.root):
            subfolders[:] = sorted(s for s in subfolders if s not in SKIPPED_FOLDERS)
            for name in names:
                files.append(os.path.relpath(os.path.join(folder, name), self.root)
                             .replace(os.sep, "/"))
        return sorted(files)

    def text(self, relative):
        if relative not in self._texts:
            try:
                data = (self.root / relative).read_bytes()
            except OSError:
                data = b""
            self._texts[relative] = "" if b"\0" in data else data.decode("utf-8", "replace")
        return self._texts[relative]

    def exists(self, path):
        """A file or folder of the tree; a glob (`*`, `?`) matches one at least."""
        path = path.rstrip("/")
        if any(c in path for c in "*?["):
            return any(fnmatch.fnmatchcase(f, path) for f in self.files + sorted(self.folders))
        return path in self.file_set or path in self.folders

    def files_under(self, path):
        """The files of a path: the file itself, a folder's files, a bare name's namesakes."""
        path = path.rstrip("/")
        if "/" not in path and path not in self.file_set and path not in self.folders:
            return [f for f in self.files if f.rsplit("/", 1)[-1] == path]
        return [f for f in self.files if f == path or f.startswith(path + "/")]


class Tools:
    """What the scripts, CMake and the build files say: stages, presets, tests, variables."""

    def __init__(self, tree):
        self.tree = tree
        self.test_stages = self._ask_stages("scripts/test.sh")
        self.setup_stages = self._ask_stages("scripts/setup.sh")
        usage = re.search(r"usage: \$0 ([a-z|]+)", tree.text("scripts/web.sh"))
        self.web_commands = usage.group(1).split("|") if usage else []
        self.presets = self._ask_presets()
        self.hidden_presets, preset_variables = self._read_presets()
        self.cache_variables = self._cache_variables() | preset_variables
        self.tests, self.labels = self._tests()
        self.groups = {name.split(".")[0] for name in self.tests if "." in name}
        self.options_text = tree.text("app/options.cpp")

    def _run(self, command):
        try:
            run = subprocess.run(command, cwd=self.tree.root, capture_output=True, text=True,
                                 timeout=60, check=False)
        except (OSError, subprocess.TimeoutExpired) as error:
            raise SystemExit(f"check_docs: {' '.join(command)}: {error}")
        if run.returncode != 0:
            raise SystemExit(f"check_docs: {' '.join(command)} failed: {run.stderr.strip()}")
        return run.stdout

    def _ask_stages(self, script):
        if script not in self.tree.file_set:
            return set()
        return set(self._run(["bash", script, "--list-stages"]).split())

    def _ask_presets(self):
        if "CMakePresets.json" not in self.tree.file_set:
            return {}
        try:
            listed = self._run(["cmake", "--list-presets=all"])
        except SystemExit as error:
            raise SystemExit(f"{error} (cmake is installed by scripts/setup.sh lint)")
        presets, kind = {}, None
        for line in listed.splitlines():
            heading = re.match(r"Available (\w+) presets:", line)
            if heading:
                kind = heading.group(1)
            elif kind and (name := re.match(r'\s+"([^"]+)"', line)):
                presets.setdefault(name.group(1), set()).add(kind)
        return presets

    def _read_presets(self):
        """The base presets (cmake lists only the usable ones) and every cacheVariables name."""
        hidden, variables, pending, seen = set(), set(), ["CMakePresets.json"], set()
        while pending:
            relative = pending.pop()
            if relative in seen or relative not in self.tree.file_set:
                continue
            seen.add(relative)
            try:
                presets = json.loads(self.tree.text(relative))
            except json.JSONDecodeError:
                continue
            folder = pathlib.PurePosixPath(relative).parent
            pending += [str(folder / included) for included in presets.get("include", [])]
            for key, entries in presets.items():
                if key.endswith("Presets"):
                    for preset in entries:
                        if preset.get("hidden"):
                            hidden.add(preset["name"])
                        variables.update(preset.get("cacheVariables", {}))
        return hidden, variables

    def _cmake_texts(self):
        return [self.tree.text(f) for f in self.tree.files
                if f.endswith(("CMakeLists.txt", ".cmake"))]

    def _cache_variables(self):
        names = set()
        for text in self._cmake_texts():
            names.update(re.findall(r"\boption\(\s*(\w+)", text))
            names.update(re.findall(r"\bset\(\s*(\w+)\b[^()]*?\bCACHE\b", text))
            names.update(re.findall(r"\bfind_(?:library|program|path|file)\(\s*(\w+)", text))
        return names

    def _tests(self):
        """ctest's test names (a ${...} in a name stands for any word) and labels."""
        tests, labels = set(), set()
        for text in self._cmake_texts():
            tests.update(re.findall(r"\badd_test\(\s*NAME\s+(\S+)", text))
            for value in re.findall(r"\bLABELS\s+(\"[^\"]*\"|[^\s)]+)", text):
                labels.update(value.strip('"').split(";"))
        for relative in self.tree.files:
            if relative.startswith("tests/") and relative.endswith(".cpp"):
                for suite, name in re.findall(r"\bTEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)",
                                              self.tree.text(relative)):
                    tests.add(f"{suite}.{name}")
        return tests, labels - {""}

    def test_named(self, name):
        for test in self.tests:
            pieces = re.split(r"\$\{[^}]*\}", test)
            if re.fullmatch(".+".join(re.escape(piece) for piece in pieces), name):
                return True
        return False

    def test_matched(self, regex):
        try:
            compiled = re.compile(regex)
        except re.error:
            return True
        return any(compiled.search(re.sub(r"\$\{[^}]*\}", "x", test)) for test in self.tests)


class Checker:
    def __init__(self, tree, tools):
        self.tree, self.tools = tree, tools
        self.failures = []
        self.verbose = False
        self.counts = {}

    def fail(self, where, name, what):
        self.failures.append(f"{where}: {name}: {what}")

    def count(self, kind, where, name):
        self.counts[kind] = self.counts.get(kind, 0) + 1
        if self.verbose:
            print(f"{where}: {kind}: {name}")

    # The kinds ---------------------------------------------------------------------------------

    def path(self, where, path):
        """A path of the repository, when it is one; False when it is none."""
        clean = re.sub(r"<[^>]*>", "*", path.removeprefix("./"))
        if "..." in clean or clean.startswith(("/", "~", "$", "%", ".")) or "://" in clean:
            return False
        if "/" in clean:
            if clean.split("/")[0] not in self.tree.top:
                return False
            self.count("paths", where, path)
            if not self.tree.exists(clean):
                self.fail(where, path, "no such file in the repository")
            return True
        extension = clean.rsplit(".", 1)[-1] if "." in clean else ""
        if extension not in SOURCE_EXTENSIONS or not re.fullmatch(r"[\w.*+-]+", clean):
            return False
        self.count("paths", where, path)
        if "*" in clean:
            # <engine>-typical_pass.png: a tracked file, or what the code writes by that pattern.
            found = any(fnmatch.fnmatchcase(b, clean) for b in self.tree.basenames) or all(
                piece in self.tree.code_text for piece in clean.split("*"))
        else:
            found = clean in self.tree.basenames or clean in self.tree.code_text
        if not found:
            self.fail(where, path, "no such file in the repository, nor one the build writes")
        return True

    def preset(self, where, name, kind=None, hidden_too=False):
        self.count("presets", where, name)
        kinds = self.tools.presets.get(name, set())
        if kind and kind in kinds:
            return
        if not kind and (kinds or (hidden_too and name in self.tools.hidden_presets)):
            return
        if kinds:
            self.fail(where, name, f"no {kind} preset of that name (there are "
                      f"{', '.join(sorted(kinds))} presets)")
        else:
            self.fail(where, name, f"no {kind + ' ' if kind else ''}preset of that name in "
                      "CMakePresets.json (cmake --list-presets=all)")

    def stage(self, where, name):
        self.count("stages", where, name)
        if name not in self.tools.test_stages:
            self.fail(where, name, "not a stage of scripts/test.sh (scripts/test.sh --list-stages)")

    def test(self, where, name):
        """GROUP.NAME of a group of ctest's tests; False when GROUP is no group."""
        group, _, rest = name.partition(".")
        if group not in self.tools.groups or not re.fullmatch(r"[\w*]+", rest):
            return False
        self.count("tests", where, name)
        if rest != "*" and not self.tools.test_named(name):
            self.fail(where, name, "no ctest test of that name (add_test in the CMake lists)")
        return True

    def variable(self, where, name, given, called_a_choice=False):
        """An environment or CMake variable. given: -DNAME or NAME=value."""
        self.count("variables", where, name)
        environment = re.compile(
            r"(?:\$\{?|ENV\{|env\.|\benviron\b\S{0,8}|[\"'])" + re.escape(name) + r"(?![\w])")
        if name.startswith("CMAKE_") or name in CMAKE_STANDARD:
            return
        if given == "-D":
            if name not in self.tools.cache_variables:
                self.fail(where, name, "not a CMake cache variable, so -D sets nothing"
                          if name in self.tree.code_words else "no such CMake cache variable")
            return
        if name in self.tools.cache_variables or environment.search(self.tree.code_text):
            return
        if name not in self.tree.code_words:
            self.fail(where, name, "neither an environment variable read in the tree nor a "
                      "CMake cache variable")
        elif given or called_a_choice:
            self.fail(where, name, "derived by the build: neither a CMake cache variable nor "
                      "an environment variable, so nothing sets or chooses it")

    def symbol(self, where, name, inside=None):
        """A name defined in the tree (each part of a qualified one), or in the path named."""
        self.count("symbols", where, name)
        parts = name.removesuffix("()").split("::")
        if inside:
            files = self.tree.files_under(inside.removeprefix("./"))
            if files and not any(re.search(r"\b" + re.escape(parts[-1]) + r"\b", self.tree.text(f))
                                 for f in files):
                self.fail(where, name, f"not in {inside}")
                return
        missing = [part for part in parts if part and part not in self.tree.code_words]
        if missing:
            self.fail(where, name, "not in the tree outside the documents")

    def program_option(self, where, option):
        self.count("program options", where, option)
        if f'"{option}"' not in self.tools.options_text:
            self.fail(where, option, "not an option of varnosk (app/options.cpp)")

    # Commands ----------------------------------------------------------------------------------

    def command(self, where, line, folder=""):
        """A shell line: each command of its pipelines and lists, run in folder of the tree."""
        line = line.strip().removeprefix("$ ")
        try:
            lexer = shlex.shlex(line, posix=True, punctuation_chars=";&|<>()")
            lexer.whitespace_split = True
            lexer.commenters = "#"
            words = list(lexer)
        except ValueError:
            return
        segment = []
        redirect = False
        for word in words + [";"]:
            if redirect:
                redirect = False
                continue
            if word and set(word) <= set("<>&") and set(word) & set("<>"):
                redirect = True
                if segment and segment[-1].isdigit():
                    segment.pop()
            elif word and set(word) <= set(";&|()"):
                if segment:
                    self.simple_command(where, segment, folder)
                segment = []
            else:
                segment.append(word)

    def simple_command(self, where, words, folder=""):
        while words and re.fullmatch(r"[A-Z][A-Z0-9_]*=.*", words[0]):
            self.variable(where, words[0].split("=")[0], given="=")
            words = words[1:]
        wrappers = {"sudo": 0, "taskset": 2, "time": 0, "env": 0, "nice": 0, "exec": 0,
                    "xvfb-run": 1}
        while words and words[0] in wrappers:
            words = words[1 + wrappers[words[0]]:]
        if words and words[0] in ("python3", "python", "bash", "sh") and len(words) > 1:
            words = words[1:]
        if not words:
            return
        program, arguments = words[0], words[1:]
        if SCRIPT_WORD.match(program):
            self.script(where, program, arguments)
            return
        if program in ("cmake", "ctest", "cpack"):
            self.cmake(where, program, arguments)
        elif re.fullmatch(r"(?:\.[/\\])?varnosk(?:\.exe)?", program):
            for argument in arguments:
                if re.fullmatch(r"--?[a-zA-Z][a-zA-Z0-9-]*", argument):
                    self.program_option(where, argument)
        for argument in arguments:
            if "/" in argument and not argument.startswith("-"):
                path = os.path.normpath(os.path.join(folder, argument)) if folder else argument
                if not path.startswith(".."):
                    self.path(where, path)

    def script(self, where, program, arguments):
        relative = program.removeprefix("./")
        self.count("scripts", where, relative)
        if relative not in self.tree.file_set:
            self.fail(where, relative, "no such file in the repository")
            return
        texts = [self.tree.text(relative)]
        for sourced in re.findall(r"^\s*(?:source|\.)\s+\S*?([\w.-]+\.sh)", texts[0], re.M):
            texts.append(self.tree.text(f"scripts/{sourced}"))
        positional = []
        skip_value = False
        for argument in arguments:
            if argument.startswith("--"):
                option = argument.split("=")[0]
                self.count("script options", where, option)
                if not any(re.search(re.escape(option) + r"(?![\w-])", t) for t in texts):
                    self.fail(where, f"{relative} {option}", "no such option in the script")
                skip_value = "=" not in argument
            elif skip_value:
                skip_value = False
            elif not PLACEHOLDER.search(argument):
                positional.append(argument)
        stages = {"scripts/test.sh": self.tools.test_stages,
                  "scripts/setup.sh": self.tools.setup_stages}.get(relative)
        if stages is not None:
            for word in positional:
                self.count("stages", where, word)
                if word not in stages:
                    self.fail(where, f"{relative} {word}",
                              f"not a stage ({relative} --list-stages)")
        elif relative == "scripts/web.sh" and positional:
            self.count("script commands", where, positional[0])
            if positional[0] not in self.tools.web_commands:
                self.fail(where, f"{relative} {positional[0]}",
                          "not a command of scripts/web.sh (its usage line)")

    def cmake(self, where, program, arguments):
        kind = {"ctest": "test", "cpack": "package"}.get(program, "configure")
        if "--workflow" in arguments:
            kind = "workflow"
        elif "--build" in arguments:
            kind = "build"
        for i, argument in enumerate(arguments):
            following = arguments[i + 1] if i + 1 < len(arguments) else ""
            if argument == "--preset" and following:
                self.preset(where, following, kind)
            elif argument.startswith("--preset="):
                self.preset(where, argument.split("=", 1)[1], kind)
            elif program == "cmake" and re.match(r"-D\w", argument):
                self.variable(where, re.match(r"-D(\w+)", argument).group(1), given="-D")
            elif program == "ctest" and argument == "-L" and following:
                self.count("tests", where, following)
                if following not in self.tools.labels:
                    self.fail(where, following, "no ctest label of that name (LABELS)")
            elif program == "ctest" and argument == "-R" and following:
                self.count("tests", where, following)
                if not self.tools.test_matched(following):
                    self.fail(where, following, "matches no ctest test")

    # Spans -------------------------------------------------------------------------------------

    def spans(self, document, spans):
        """The spans of a paragraph, each (line, text, before, after, clause)."""
        context = None
        for index, (line, text, before, after, clause) in enumerate(spans):
            where = f"{document}:{line}"
            if not LIST_GOES_ON.fullmatch(before):
                context = None
            named = NAMED_BEFORE.search(before)
            if named:
                context = "stage" if named.group(3) else ("preset", named.group(1) or named.group(2))
            elif re.match(r"\s*stages?\b", after):
                context = "stage"
            following = spans[index + 1] if index + 1 < len(spans) else None
            inside = following[1] if following and re.fullmatch(r"\s+in\s+", after) else None
            kind = self.span(where, text, context, clause, inside)
            if kind is not None:
                context = kind

    def span(self, where, text, context, clause, inside):
        """Checks one span; returns the kind that a list going on from it has."""
        text = re.sub(r"\s+", " ", text.strip())
        bare = re.fullmatch(r"[a-z0-9][a-z0-9_-]*", text)
        if context == "stage" and bare:
            self.stage(where, text)
            return "stage"
        if isinstance(context, tuple) and context[0] == "preset" and bare:
            self.preset(where, text, context[1], hidden_too=True)
            return context
        if " " in text:
            first = text.split()[0]
            if SCRIPT_WORD.match(first) or first in ("cmake", "ctest", "cpack", "varnosk",
                                                     "python3", "taskset", "xvfb-run", "sudo"):
                self.command(where, text)
            return None
        variable = re.fullmatch(rf"-D({UPPER})(=.*)?", text)
        if variable:
            self.variable(where, variable.group(1), given="-D")
            return None
        variable = re.fullmatch(rf"\$?\{{?({UPPER})\}}?|([A-Z][A-Z0-9_]*)=\S*", text)
        if variable or (context == "variable" and re.fullmatch(r"[A-Z][A-Z0-9_]*", text)):
            name = variable.group(1) or variable.group(2) if variable else text
            chosen = bool(re.search(r"\b(?:option|options|choice|choose|chosen)\b", clause)
                          and not re.search(r"\b(?:not|no|derived|derives)\b", clause))
            self.variable(where, name, given="=" if "=" in text else None,
                          called_a_choice=chosen)
            return "variable"
        if "::" in text and re.fullmatch(r"[\w:]+(?:\(\))?", text):
            self.symbol(where, text, inside)
            return None
        if (re.fullmatch(r"[a-z_]+\.[\w*]+", text) and text.rsplit(".", 1)[1] not in
                FILE_EXTENSIONS and self.test(where, text)):
            return None
        if self.path(where, text):
            return None
        if SNAKE.match(text) or (inside and re.fullmatch(r"[A-Za-z_]\w*(?:\(\))?", text)):
            self.symbol(where, text, inside)
        return None

    # Documents ---------------------------------------------------------------------------------

    def markdown(self, document):
        lines = self.tree.text(document).splitlines()
        fence, paragraph, start = None, [], 0
        for number, line in enumerate(lines + [""], start=1):
            opening = re.match(r"\s*(```|~~~)", line)
            if fence:
                if opening and opening.group(1) == fence:
                    fence = None
                else:
                    block.append((number, line))
                    continue
                self.code_block(document, block)
                continue
            if opening:
                self.paragraph(document, start, paragraph)
                paragraph, fence, block = [], opening.group(1), []
                continue
            if line.strip():
                if not paragraph:
                    start = number
                paragraph.append(line)
            else:
                self.paragraph(document, start, paragraph)
                paragraph = []

    def code_block(self, document, block):
        """Each line that runs something (a trailing backslash joins the next)."""
        pending, first, folder = "", None, ""
        for number, line in block:
            if first is None:
                first = number
            if line.rstrip().endswith("\\"):
                pending += line.rstrip()[:-1] + " "
                continue
            line = pending + line
            moved = re.fullmatch(r"\s*cd\s+(\S+)\s*", line)
            if moved:
                folder = os.path.normpath(os.path.join(folder, moved.group(1)))
            else:
                self.command(f"{document}:{first}", line, folder)
            pending, first = "", None

    def paragraph(self, document, start, lines):
        if not lines:
            return
        text = "\n".join(lines)
        folder = pathlib.PurePosixPath(document).parent
        outside = re.sub(r"`[^`]*`", lambda m: " " * len(m.group(0)), text)
        for link in re.finditer(r"\]\(([^)\s]+)\)", outside):
            target = link.group(1).split("#")[0]
            if target and not re.match(r"[a-z]+:", target):
                where = f"{document}:{start + text.count(chr(10), 0, link.start())}"
                self.count("paths", where, target)
                relative = os.path.normpath(str(folder / target)).replace(os.sep, "/")
                if not self.tree.exists(relative):
                    self.fail(where, target, "no such file in the repository")
        spans, previous = [], 0
        matches = list(re.finditer(r"`([^`]+)`", text))
        for index, match in enumerate(matches):
            following = matches[index + 1].start() if index + 1 < len(matches) else len(text)
            before = text[previous:match.start()]
            clause = re.split(r"[.;!?](?:\s|$)", text[:match.start()])[-1]
            spans.append((start + text.count("\n", 0, match.start()), match.group(1), before,
                          text[match.end():following], clause))
            previous = match.end()
        self.spans(document, spans)

    def manual(self, document):
        section, tagged, example = "", False, None
        for number, raw in enumerate(self.tree.text(document).splitlines(), start=1):
            where = f"{document}:{number}"
            line = roff_text(raw)
            if raw.startswith(".EX"):
                example = []
                continue
            if raw.startswith(".EE"):
                example = None
                continue
            if example is not None:
                self.command(where, line)
                continue
            if raw.startswith(".SH"):
                section = line.split(None, 1)[1].strip('"') if " " in line else ""
                continue
            if raw.startswith(".TP"):
                tagged = True
                continue
            words = []
            macro = re.match(r"\.(B|I|BR|RB|IR|RI|BI|IB)\b\s*(.*)", line)
            if macro:
                try:
                    arguments = shlex.split(macro.group(2))
                except ValueError:
                    arguments = macro.group(2).split()
                fonts = macro.group(1)
                if len(fonts) == 1:
                    words = [" ".join(arguments)]
                else:
                    words = [a for i, a in enumerate(arguments) if fonts[i % 2] in "BI"]
            words += re.findall(r"\\f[BI](.*?)\\f[RP]", raw)
            for phrase in words:
                for word in roff_text(phrase).split():
                    self.manual_word(where, word.strip("(),;:"), section == "ENVIRONMENT"
                                     and tagged)
            tagged = False

    def manual_word(self, where, word, environment_tag):
        if re.fullmatch(r"-[a-zA-Z]|--[a-z][a-z0-9-]*", word):
            self.program_option(where, word)
        elif environment_tag and re.fullmatch(r"[A-Z][A-Z0-9_]*", word):
            self.variable(where, word, given=None)
        elif variable := re.match(rf"\$\{{?({UPPER})|({UPPER})$", word):
            self.variable(where, variable.group(1) or variable.group(2), given=None)
        elif SNAKE.match(word):
            self.symbol(where, word)


def roff_text(text):
    """The text of a roff line as it reads: the escapes of the manual page undone."""
    replacements = {r"\-": "-", r"\(aq": "'", r"\(dq": '"', r"\(lq": '"', r"\(rq": '"',
                    r"\&": "", r"\~": " ", r"\e": "\\"}
    text = re.sub(r"\\f[BIRP]", "", text)
    for escape, plain in replacements.items():
        text = text.replace(escape, plain)
    return re.sub(r"\\\(\w\w", "", text)


def main():
    tree = Tree(ROOT)
    tools = Tools(tree)
    checker = Checker(tree, tools)
    checker.verbose = VERBOSE
    documents = [d for d in tree.files if d == "README.md" or re.fullmatch(r"doc/[^/]+\.md", d)]
    for document in documents:
        checker.markdown(document)
    # The manual page, or its source where the build fills in the version.
    for manual in ("doc/varnosk.1", "doc/varnosk.1.in"):
        if manual in tree.file_set:
            documents.append(manual)
            checker.manual(manual)
    if checker.failures:
        print("\n".join(checker.failures))
        count = len(checker.failures)
        print(f"{count} {'name' if count == 1 else 'names'} in the documents that the tree does"
              " not have")
        return 1
    kinds = ", ".join(f"{count} {kind}" for kind, count in sorted(checker.counts.items()))
    print(f"{sum(checker.counts.values())} names in {len(documents)} documents exist ({kinds})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
