#!/usr/bin/env python3
"""Fails when an include of the program's code points up its layers, or when the operating
system shows outside the files of the ports.

    check_layers.py [ROOT]      (default: the repository this script is in)

The layers, bottom up; a folder includes its own files and those of the layers below it, never
one above it nor a sibling of its own rank (the three stages do not include each other). Folders
above the program (tests/, bench/, fuzz/, tools/) are above every layer. The standard library and
other libraries' headers (mpfr.h, histedit.h) are below them all. A layer's folder that does not
exist is skipped.

A port is platform/<system>.cpp and editing/line_editor_<system>.cpp. Those files, and the rest
of platform/, alone include an operating system's headers (unistd.h, windows.h, sys/..., ...) or
test the macros that name a system (_WIN32, __EMSCRIPTEN__, __linux__, ...): everywhere else the
program calls the system through platform/platform.hpp.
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
    ["tonight"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}
SOURCE_SUFFIXES = {".cpp", ".hpp", ".h", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')
HAS_INCLUDE = re.compile(r'__has_include\s*\(\s*[<"]([^">]+)[">]')

# The headers of POSIX, Windows, emscripten and the kernels, not those of the C and C++ standard
# libraries (<csignal>, <cstdio> and <signal.h> too are standard; the program uses the C++ ones).
SYSTEM_HEADERS = {
    # POSIX
    "unistd.h", "fcntl.h", "termios.h", "dlfcn.h", "signal.h", "pthread.h", "poll.h",
    "dirent.h", "pwd.h", "grp.h", "netdb.h", "sched.h", "semaphore.h", "spawn.h", "syslog.h",
    "utime.h", "glob.h", "fnmatch.h", "langinfo.h", "libgen.h", "strings.h", "sysexits.h",
    "ucontext.h", "execinfo.h", "link.h", "elf.h", "err.h", "paths.h", "pty.h", "utmp.h",
    "wordexp.h", "iconv.h", "aio.h", "mqueue.h", "ifaddrs.h", "resolv.h",
    # Windows
    "windows.h", "winbase.h", "wincon.h", "winnt.h", "windef.h", "winuser.h", "winerror.h",
    "winsock.h", "winsock2.h", "ws2tcpip.h", "io.h", "direct.h", "process.h", "conio.h",
    "share.h", "shlobj.h", "shellapi.h", "shlwapi.h", "tchar.h", "crtdbg.h", "dbghelp.h",
    "psapi.h", "tlhelp32.h", "userenv.h", "knownfolders.h", "objbase.h", "ntdef.h",
    "winternl.h", "malloc.h", "dos.h",
    # emscripten, macOS
    "emscripten.h", "TargetConditionals.h", "crt_externs.h",
}
SYSTEM_HEADER_FOLDERS = {
    "sys", "arpa", "net", "netinet", "linux", "asm", "asm-generic", "bits", "gnu", "emscripten",
    "mach", "mach-o", "libkern", "CoreFoundation", "CoreServices", "IOKit", "machine",
}
SYSTEM_HEADERS_FOLDED = {name.lower() for name in SYSTEM_HEADERS}

# The macros that tell which system a file is compiled for (processors, compilers and the
# program's own build settings are not systems).
SYSTEM_MACROS = [
    "_WIN32", "_WIN64", "WIN32", "_WINDOWS", "__WIN32__", "__WINDOWS__", "__MINGW32__",
    "__MINGW64__", "__CYGWIN__", "_WIN32_WINNT", "WINVER", "__EMSCRIPTEN__", "EMSCRIPTEN",
    "__wasi__", "__linux__", "__linux", "__gnu_linux__", "__ANDROID__", "__unix__", "__unix",
    "__APPLE__", "__MACH__", "__FreeBSD__", "__NetBSD__", "__OpenBSD__", "__DragonFly__",
    "__sun", "__HAIKU__", "_AIX", "__hpux", "__QNX__", "_POSIX_VERSION", "__GLIBC__",
]
SYSTEM_MACRO = re.compile(r"(?<![A-Za-z0-9_])(" + "|".join(SYSTEM_MACROS) + r")(?![A-Za-z0-9_])")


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


def is_system_header(name):
    parts = name.split("/")
    if len(parts) > 1:
        return parts[0] in SYSTEM_HEADER_FOLDERS
    return name.lower() in SYSTEM_HEADERS_FOLDED


def port_files(root):
    """The files that may name the operating system: platform/ and each system's line editor."""
    systems = sorted(path.stem for path in (root / "platform").glob("*.cpp"))
    return systems, {root / "editing" / f"line_editor_{system}.cpp" for system in systems}


def system_uses(root):
    systems, editors = port_files(root)
    for layer in RANK:
        folder = root / layer
        if layer == "platform" or not folder.is_dir():
            continue
        for source in sorted(folder.rglob("*")):
            if source.suffix not in SOURCE_SUFFIXES or not source.is_file() or source in editors:
                continue
            lines = source.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, line in enumerate(lines, 1):
                where = f"{source.relative_to(root)}:{number}"
                headers = [m.group(2) for m in [INCLUDE.match(line)] if m]
                headers += HAS_INCLUDE.findall(line)
                for header in headers:
                    if is_system_header(header):
                        yield (f"{where}: includes the system's {header} (only platform/ and "
                               f"editing/line_editor_{{{','.join(systems)}}}.cpp may)")
                for macro in SYSTEM_MACRO.findall(line):
                    yield (f"{where}: names the system's macro {macro} (only platform/ and "
                           f"editing/line_editor_{{{','.join(systems)}}}.cpp may)")


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    root = root.resolve()
    found = list(violations(root))
    system = list(system_uses(root))
    present = []
    for folders in LAYERS:
        here = [folder for folder in folders if (root / folder).is_dir()]
        if here:
            present.append(here[0] if len(here) == 1 else "{" + ", ".join(here) + "}")
    for line in found + system:
        print(line)
    if found:
        print(f"{len(found)} includes point up the layers", file=sys.stderr)
    if system:
        print(f"{len(system)} uses of the operating system outside the ports", file=sys.stderr)
    if found or system:
        return 1
    print(f"every include points down the layers ({' < '.join(present)}), "
          "and only the ports name the operating system")
    return 0


if __name__ == "__main__":
    sys.exit(main())
