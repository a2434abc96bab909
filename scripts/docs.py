#!/usr/bin/env python3
"""The lists that the documents give, made from their sources, and a plain check of the rest.

    docs.py [--write] [--program PROGRAM] [ROOT]    (default: the repository this script is in)

A list stands in a document between two marker lines, in Markdown
    <!-- made by scripts/docs.py: NAME -->  ...  <!-- made by scripts/docs.py: end -->
and in the manual page's source, doc/varnosk.1.in,
    .\\" made by scripts/docs.py: NAME         ...  .\\" made by scripts/docs.py: end
The lists, each from its one source:
  stages       the test command's stages (scripts/test.sh --list-stages), a table
  presets      CMake's presets (CMakePresets.json and what it includes): each name, its kinds
               and its displayName, a table
  variables    the environment variables of the scripts and tests (VARNOSK_*, as the tracked
               files outside the program's own sources read them), a table with their readers
  environment  the program's environment variables (its getenv calls), the manual's tags
  options      the program's options (the Options of PROGRAM --help), the manual's tags
A list's prose (what a stage runs, what a variable or an option does) is the document's own and
is kept; a name new in its source gets "(say what it does)", which fails until it is written.

Without --write the check fails (status 1) when a list differs from what its sources make,
showing the difference; --write rewrites the lists in place. Then, plainly: every relative link
and every code span of the Markdown pages that is a path of the tree (its first part a file or
folder at the top of it) exists; every command of a fenced block and of the manual's examples
runs a script that exists, names its stages, its --options and CMake's presets as they are, and
gives the program only its own options; the manual's date is not older than its last commit.
PROGRAM is the built program (default build/run/varnosk); without it the list of options and
the options of commands are not checked, and the check says so.
"""

import difflib
import fnmatch
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys

MARK = re.compile(r"^(?:<!-- |\.\\\" )made by scripts/docs\.py: ([a-z]+)(?: -->)?$")
PLACEHOLDER = "(say what it does)"
# This check and its test, which name what does not exist on purpose.
OWN_FILES = ("scripts/docs.py", "tests/scripts/docs_test.py")
# The program's own sources: what they read is the program's environment, not the scripts'.
PROGRAM_FOLDERS = ("app/", "console/", "editing/", "numeric/", "platform/", "state/",
                   "timescales/", "planets/", "horizon/")
# The reads of an environment variable, by the language of a file.
READS = {"shell": r"\$\{?(VARNOSK_[A-Z0-9_]+)",
         "python": r"(?:environ(?:\.get\(|\[)|getenv\()\s*[\"'](VARNOSK_[A-Z0-9_]+)",
         "javascript": r"process\.env\.(VARNOSK_[A-Z0-9_]+)",
         "cmake": r"\$ENV\{(VARNOSK_[A-Z0-9_]+)\}",
         "c++": r"getenv\(\s*\"(VARNOSK_[A-Z0-9_]+)\""}


def language(name):
    if name.endswith(".sh") or name == ".ci/run":
        return "shell"
    if name.endswith("CMakeLists.txt") or name.endswith(".cmake"):
        return "cmake"
    suffix = name.rsplit(".", 1)[-1]
    return {"py": "python", "js": "javascript", "mjs": "javascript", "cpp": "c++",
            "hpp": "c++"}.get(suffix)


class Sources:
    """The tree's files, and what each list is made from."""

    def __init__(self, root, program):
        self.root = root
        self.program = program
        self.files = self._files()
        self.file_set = set(self.files)
        self.folders = set()
        for name in self.files:
            parts = name.split("/")[:-1]
            self.folders.update("/".join(parts[:n]) for n in range(1, len(parts) + 1))
        self.top = {name.split("/")[0] for name in self.files}
        self._help = None

    def _files(self):
        try:
            inside = subprocess.run(["git", "-C", str(self.root), "rev-parse", "--show-prefix"],
                                    capture_output=True, text=True, check=True).stdout.strip()
            listed = subprocess.run(["git", "-C", str(self.root), "ls-files", "-z", "--cached",
                                     "--others", "--exclude-standard"],
                                    capture_output=True, text=True, check=True).stdout
            if not inside:
                return sorted({f for f in listed.split("\0") if f and (self.root / f).is_file()})
        except (OSError, subprocess.CalledProcessError):
            pass
        found = []
        for folder, subfolders, names in os.walk(self.root):
            subfolders[:] = [s for s in subfolders if s not in ("build", "node_modules", ".git")]
            found += [os.path.relpath(os.path.join(folder, n), self.root).replace(os.sep, "/")
                      for n in names]
        return sorted(found)

    def text(self, name):
        try:
            data = (self.root / name).read_bytes()
        except OSError:
            return ""
        return "" if b"\0" in data else data.decode("utf-8", "replace")

    def exists(self, path):
        path = path.rstrip("/")
        if any(c in path for c in "*?["):
            return any(fnmatch.fnmatchcase(f, path) for f in self.files + sorted(self.folders))
        return path in self.file_set or path in self.folders

    def run(self, command):
        done = subprocess.run(command, cwd=self.root, capture_output=True, text=True, timeout=60)
        if done.returncode != 0:
            raise SystemExit(f"docs: {' '.join(command)} failed: {done.stderr.strip()}")
        return done.stdout

    def stages(self, script="scripts/test.sh"):
        return self.run(["bash", script, "--list-stages"]).split() if script in self.file_set else []

    def presets(self):
        """Each preset's name: its kinds and its description, in the order of the files."""
        presets, pending, seen = {}, ["CMakePresets.json"], set()
        while pending:
            name = pending.pop(0)
            if name in seen or name not in self.file_set:
                continue
            seen.add(name)
            data = json.loads(self.text(name))
            folder = pathlib.PurePosixPath(name).parent
            pending += [str(folder / included) for included in data.get("include", [])]
            for key, entries in data.items():
                if not key.endswith("Presets"):
                    continue
                kind = key.removesuffix("Presets")
                for entry in entries:
                    if entry.get("hidden"):
                        continue
                    preset = presets.setdefault(entry["name"], {"kinds": [], "about": ""})
                    preset["kinds"].append(kind)
                    if entry.get("displayName") and (kind == "configure" or not preset["about"]):
                        preset["about"] = entry["displayName"]
        return presets

    def read_variables(self):
        """The VARNOSK_ variables that the scripts and tests read: each with its readers."""
        readers = {}
        for name in self.files:
            if name.startswith(PROGRAM_FOLDERS) or name.endswith(".md") or \
                    name.startswith("doc/") or name in OWN_FILES:
                continue
            if language(name) is None:
                continue
            for variable in re.findall(READS[language(name)], self.text(name)):
                readers.setdefault(variable, set()).add(name)
        return {v: sorted(r) for v, r in sorted(readers.items())}

    def program_environment(self):
        names = []
        for name in self.files:
            if name.startswith(PROGRAM_FOLDERS) and name.endswith((".cpp", ".hpp")):
                names += re.findall(r"getenv\(\s*\"([A-Z][A-Z0-9_]*)\"", self.text(name))
        return list(dict.fromkeys(names))

    def help(self):
        if self._help is None and self.program:
            done = subprocess.run([self.program, "--help"], capture_output=True, text=True,
                                  timeout=60)
            if done.returncode != 0 or "\nOptions:\n" not in done.stdout:
                raise SystemExit(f"docs: {self.program} --help gives no Options: {done.stderr}")
            self._help = done.stdout
        return self._help

    def options(self):
        """The Options of the program's help, each as it stands there ("-h, --help"); None
        without the program."""
        if self.help() is None:
            return None
        section = self.help().split("\nOptions:\n", 1)[1].split("\n\n", 1)[0]
        return [re.split(r"\s{2,}", line.strip())[0] for line in section.splitlines()
                if line.strip().startswith("-")]

    def option_words(self):
        options = self.options()
        if options is None:
            return None
        return {re.split(r"[ =\[]", word)[0] for option in options for word in option.split(", ")}


# Lists ----------------------------------------------------------------------------------------

def table_rows(lines):
    """The rows of a Markdown table under its header, as lists of cells."""
    return [[cell.strip() for cell in line.strip().strip("|").split(" | ")] for line in lines[2:]]


def keyed_table(old, header, keys, made):
    """A table with a row per key in the keys' order: the cells that the sources make (made:
    key -> cells), then the document's last cell, kept."""
    kept = {row[0].strip("`"): row[-1] for row in table_rows(old)}
    lines = [header, "|" + "---|" * header.count(" | ") + "---|"]
    for key in keys:
        lines.append("| " + " | ".join([*made(key), kept.get(key, PLACEHOLDER)]) + " |")
    return lines


def roff_text(line):
    replacements = {r"\-": "-", r"\(aq": "'", r"\(dq": '"', r"\&": "", r"\e": "\\"}
    line = re.sub(r"\\f[BIRP]", "", line)
    for escape, plain in replacements.items():
        line = line.replace(escape, plain)
    return line


def roff_tag_text(line):
    """What a tag line of the manual reads as: `.BR \\-h ", " \\-\\-help` is -h, --help."""
    macro = re.match(r"\.(?:B|I|BR|RB|BI|IB|IR|RI)\s+(.*)", line)
    if not macro:
        return roff_text(line).strip()
    try:
        words = shlex.split(macro.group(1).replace("\\", "\\\\"))
    except ValueError:
        words = macro.group(1).split()
    return roff_text("".join(words))


def roff_tag(option):
    """The manual's tag for an option as the help gives it: names bold, arguments italic."""
    def escaped(text):
        return text.replace("\\", "\\e").replace("-", "\\-")
    parts = []
    for alternative in option.split(", "):
        name, separator, argument = re.match(r"(-[-\w]*)([ =\[]?)(.*)", alternative).groups()
        part = f"\\fB{escaped(name)}\\fR"
        if argument or separator:
            part += f"{separator}\\fI{escaped(argument)}\\fR"
        parts.append(part)
    if any("\\fI" in part for part in parts):
        return ", ".join(parts)
    names = [part[3:-3] for part in parts]
    return ".B " + names[0] if len(names) == 1 else ".BR " + ' ", " '.join(names)


def keyed_entries(old, keys, tag, key_of_tag):
    """The manual's tagged paragraphs (.TP, a tag line, the prose) with one per key in the keys'
    order; the prose of a key already there is kept, with what it indents (.RS to .RE: a list of
    its own, as an option's sub-options)."""
    kept, key, depth = {}, None, 0
    for line in old:
        if line == ".TP" and depth == 0:
            key = None
            continue
        depth += (line.startswith(".RS")) - (line.startswith(".RE"))
        if key is None:
            key = key_of_tag(line)
            kept[key] = []
            continue
        kept[key].append(line)
    lines = []
    for name in keys:
        lines += [".TP", tag(name)] + (kept.get(name) or [PLACEHOLDER])
    return lines


def make_list(name, old, sources):
    """The lines of a list as its sources make it; None when they cannot say (no program)."""
    if name == "stages":
        return keyed_table(old, "| stage | what it runs |", sources.stages(), lambda k: [k])
    if name == "presets":
        presets = sources.presets()
        lines = ["| preset | kinds | what it builds |", "|---|---|---|"]
        for preset, about in presets.items():
            lines.append(f"| `{preset}` | {', '.join(about['kinds'])} | {about['about']} |")
        return lines
    if name == "variables":
        readers = sources.read_variables()
        return keyed_table(old, "| variable | read by | what it does |", list(readers),
                           lambda k: [f"`{k}`", ", ".join(f"`{r}`" for r in readers[k])])
    if name == "environment":
        read = sources.program_environment()
        # The manual's order stands; a variable new in the program comes last.
        before = [roff_tag_text(line) for i, line in enumerate(old) if i and old[i - 1] == ".TP"]
        keys = [k for k in before if k in read] + [k for k in read if k not in before]
        return keyed_entries(old, keys, lambda k: f".B {k}", roff_tag_text)
    if name == "options":
        options = sources.options()
        if options is None:
            return None
        return keyed_entries(old, options, roff_tag, roff_tag_text)
    raise SystemExit(f"docs: no list named {name}")


def lists(document, lines, sources, failures):
    """The document's lines with its lists as their sources make them."""
    out, index = [], 0
    while index < len(lines):
        mark = MARK.match(lines[index])
        out.append(lines[index])
        index += 1
        if not mark or mark.group(1) == "end":
            continue
        end = index
        while end < len(lines) and not (MARK.match(lines[end]) and
                                        MARK.match(lines[end]).group(1) == "end"):
            end += 1
        if end == len(lines):
            failures.append(f"{document}: the list {mark.group(1)} has no end mark")
            return lines
        made = make_list(mark.group(1), lines[index:end], sources)
        made = lines[index:end] if made is None else made
        failures += [f"{document}: the list {mark.group(1)}: {line.strip()}: to be described"
                     for line in made if PLACEHOLDER in line]
        out += made
        index = end
    return out


# The plain checks ------------------------------------------------------------------------------

class Checker:
    def __init__(self, sources):
        self.sources = sources
        self.failures = []
        self.counts = {"paths": 0, "commands": 0}
        self.stages = {"scripts/test.sh": set(sources.stages("scripts/test.sh")),
                       "scripts/setup.sh": set(sources.stages("scripts/setup.sh"))}
        self.presets = sources.presets()
        self.options = sources.option_words()

    def fail(self, where, what):
        self.failures.append(f"{where}: {what}")

    def path(self, where, path):
        path = re.sub(r"<[^>]*>", "*", path.removeprefix("./"))
        if path.split("/")[0] not in self.sources.top or path.startswith("build/"):
            return
        self.counts["paths"] += 1
        if not self.sources.exists(path):
            self.fail(where, f"{path}: no such file in the repository")

    def markdown(self, document):
        fence, pending, folder = None, "", ""
        for number, line in enumerate(self.sources.text(document).splitlines(), start=1):
            where = f"{document}:{number}"
            opening = re.match(r"\s*(```|~~~)(\w*)", line)
            if opening and fence is None:
                fence, pending, folder = opening.group(2) or "sh", "", ""
                continue
            if opening and line.strip() == opening.group(1):
                fence = None
                continue
            if fence is not None:
                if fence not in ("sh", "bash", "console"):
                    continue
                # A trailing backslash goes on on the next line; cd moves the paths that follow.
                line = pending + re.sub(r"^\$ ", "", line)
                pending = line[:-1] + " " if line.endswith("\\") else ""
                moved = re.fullmatch(r"\s*cd\s+(\S+)\s*", line)
                if moved:
                    folder = os.path.normpath(os.path.join(folder, moved.group(1)))
                elif not pending:
                    self.command(where, line, folder)
                continue
            for target in re.findall(r"\]\(([^)\s]+)\)", re.sub(r"`[^`]*`", "", line)):
                target = target.split("#")[0]
                if target and not re.match(r"[a-z]+:", target):
                    self.counts["paths"] += 1
                    joined = os.path.normpath(os.path.join(os.path.dirname(document), target))
                    if not self.sources.exists(joined.replace(os.sep, "/")):
                        self.fail(where, f"{target}: no such file in the repository")
            for span in re.findall(r"`([^`\s]+/[^`\s]*)`", line):
                self.path(where, span)

    def command(self, where, line, folder=""):
        line = line.split(" #", 1)[0].strip()
        if not line:
            return
        try:
            words = shlex.split(line)
        except ValueError:
            return
        segment = []
        for word in words + [";"]:
            if word in (";", "&&", "||", "|", "&"):
                if segment:
                    self.simple_command(where, segment, folder)
                segment = []
            else:
                segment.append(word)

    def simple_command(self, where, words, folder=""):
        while words and (re.fullmatch(r"[A-Z][A-Z0-9_]*=.*", words[0]) or
                         words[0] in ("sudo", "env", "time", "python3", "bash")):
            words = words[1:]
        if not words:
            return
        self.counts["commands"] += 1
        program, arguments = words[0].removeprefix("./"), words[1:]
        if program.startswith("scripts/"):
            if program not in self.sources.file_set:
                self.fail(where, f"{program}: no such script")
                return
            text = self.sources.text(program) + self.sources.text("scripts/common.sh")
            for argument in arguments:
                if argument.startswith("--"):
                    if not re.search(re.escape(argument.split("=")[0]) + r"(?![\w-])", text):
                        self.fail(where, f"{program} {argument}: no such option of the script")
                elif program in self.stages and re.fullmatch(r"[a-z0-9]+", argument):
                    if argument not in self.stages[program]:
                        self.fail(where, f"{program} {argument}: no such stage")
        elif program in ("cmake", "ctest", "cpack"):
            for previous, argument in zip(arguments, arguments[1:]):
                if previous == "--preset" and argument not in self.presets:
                    self.fail(where, f"{argument}: no such preset")
        elif re.fullmatch(r"varnosk(?:\.exe)?", program) and self.options is not None:
            for argument in arguments:
                if argument.startswith("-") and argument.split("=")[0] not in self.options:
                    self.fail(where, f"varnosk {argument}: no such option of the program")
        for argument in arguments:
            if "/" in argument and not argument.startswith(("-", "/", "~", "$")):
                path = os.path.normpath(os.path.join(folder, argument)).replace(os.sep, "/")
                if not path.startswith(".."):
                    self.path(where, path)

    def manual(self, document):
        example = False
        for number, line in enumerate(self.sources.text(document).splitlines(), start=1):
            if line.startswith((".EX", ".EE")):
                example = line.startswith(".EX")
            elif example:
                self.command(f"{document}:{number}", roff_text(line))
        dated = re.search(r"^\.TH \S+ \S+ (\d{4}-\d{2}-\d{2})", self.sources.text(document), re.M)
        try:
            changed = subprocess.run(["git", "-C", str(self.sources.root), "log", "-1",
                                      "--format=%cs", "--", document], capture_output=True,
                                     text=True, check=True).stdout.strip()
        except (OSError, subprocess.CalledProcessError):
            changed = ""
        if dated and changed and dated.group(1) < changed:
            self.fail(document, f"its date {dated.group(1)} is older than its last change, "
                      f"{changed}")


def main(arguments):
    write = "--write" in arguments
    arguments = [a for a in arguments if a != "--write"]
    program = None
    if "--program" in arguments:
        at = arguments.index("--program")
        program = arguments[at + 1]
        del arguments[at:at + 2]
    root = pathlib.Path(arguments[0] if arguments else pathlib.Path(__file__).parents[1]).resolve()
    if program is None and (root / "build/run/varnosk").is_file():
        program = str(root / "build/run/varnosk")
    sources = Sources(root, program)
    documents = [d for d in sources.files
                 if d == "README.md" or re.fullmatch(r"doc/[^/]+\.md", d)]
    manuals = [d for d in ("doc/varnosk.1.in",) if d in sources.file_set]
    failures, differ = [], []
    for document in documents + manuals:
        text = sources.text(document)
        lines = text.split("\n")
        made = lists(document, lines, sources, failures)
        if made != lines:
            if write:
                (root / document).write_text("\n".join(made))
            else:
                differ.append(document)
                failures += [line.rstrip("\n") for line in difflib.unified_diff(
                    lines, made, f"{document} (as it is)", f"{document} (as its sources make it)",
                    lineterm="")]
    checker = Checker(sources)
    for document in documents:
        checker.markdown(document)
    for manual in manuals:
        checker.manual(manual)
    failures += checker.failures
    if failures:
        print("\n".join(failures))
        if differ:
            print(f"the lists of {', '.join(differ)} differ from their sources: "
                  "scripts/docs.py --write makes them")
        return 1
    told = "" if program else " (no program built: its options not checked)"
    print(f"{len(documents) + len(manuals)} documents: their lists as their sources make them, "
          f"{checker.counts['paths']} paths and {checker.counts['commands']} commands as the "
          f"tree has them{told}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
