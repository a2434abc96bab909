#!/usr/bin/env python3
"""Fails when an include of the program's code points up its layers.

    check_layers.py [ROOT]      (default: the repository this script is in)

The layers, bottom up; a folder includes its own files and those of the layers below it, never
one above it nor a sibling of its own rank (the three stages do not include each other). Folders
above the program (tests/, bench/, fuzz/, tools/) are above every layer. The standard library and
other libraries' headers (mpfr.h, histedit.h) are below them all. A layer's folder that does not
exist is skipped.
"""

import pathlib
import re
import sys

LAYERS = [
    ["platform"],
    ["numeric"],
    ["console"],
    ["editing"],
    ["state"],
    ["timescales", "planets", "horizon"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
SOURCE_SUFFIXES = {".cpp", ".hpp", ".h", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def included_folder(root, source, quote, name):
    """The repository's top folder that an include names, or None for another library's."""
    if quote == '"':
        # The compiler looks beside the including file first, then from the root.
        for base in (source.parent, root):
            path = (base / name).resolve()
            if path.exists():
                break
        else:
            path = (root / name).resolve()
    else:
        path = (root / name).resolve()
    try:
        relative = path.relative_to(root)
    except ValueError:
        return None
    if len(relative.parts) < 2 or not (root / relative.parts[0]).is_dir():
        return None
    return relative.parts[0]


def violations(root):
    for layer, rank in RANK.items():
        folder = root / layer
        if not folder.is_dir():
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file():
                continue
            lines = source.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = included_folder(root, source, match.group(1), match.group(2))
                if target is None or target == layer:
                    continue
                if target in RANK and RANK[target] < rank:
                    continue
                where = f"{source.relative_to(root)}:{number}"
                if target in RANK and RANK[target] == rank:
                    why = f"a sibling of {layer}/"
                elif target in RANK:
                    why = f"a layer above {layer}/"
                else:
                    why = "above every layer of the program"
                yield f"{where}: includes {match.group(2)} ({target}/ is {why})"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    root = root.resolve()
    found = list(violations(root))
    present = []
    for folders in LAYERS:
        here = [folder for folder in folders if (root / folder).is_dir()]
        if here:
            present.append(here[0] if len(here) == 1 else "{" + ", ".join(here) + "}")
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} includes point up the layers", file=sys.stderr)
        return 1
    print(f"every include points down the layers ({' < '.join(present)})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
