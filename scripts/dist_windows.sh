#!/usr/bin/env bash
# Makes the Windows release: build/windows-zip/varnosk-<version>-windows-x86_64.zip (which
# scripts/dist.sh takes into build/dist/), one folder holding
# varnosk.exe, the manual as text, the licence, and the licences of what the program carries
# linked in (the GCC runtime, the mingw-w64 runtime and its threads library).
#   scripts/dist_windows.sh    builds the preset windows-x86_64 first (the program alone)
# Prints the zip's path. What it needs, scripts/setup.sh windows installs.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build=$root/build/windows-x86_64
cmake --preset windows-x86_64 >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}" --target varnosk >/dev/null
name=varnosk-$version-windows-x86_64
staging=$root/build/windows-zip
stage=$staging/$name
zip_file=$staging/$name.zip
rm -rf "$staging"
mkdir -p "$stage/licences"

# Text files with CRLF line ends, as Notepad and type show them best.
crlf() { sed 's/$/\r/'; }

cp "$build/varnosk.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/varnosk.exe"
# The manual page as UTF-8 text: no overstrikes, no escape sequences, no tabs.
groff -man -Tutf8 -P-c "$build/doc/varnosk.1" | col -bx | crlf >"$stage/varnosk.txt"
crlf <"$root/LICENSE" >"$stage/LICENSE.txt"
crlf >"$stage/README.txt" <<README
varnosk $version for 64-bit Windows

Unzip, open a terminal (Windows Terminal, PowerShell or cmd) in this folder and run
  varnosk            (cmd)
  .\varnosk.exe      (PowerShell)
Answers from a file: varnosk < answers.txt (cmd),
Get-Content answers.txt | .\varnosk.exe (PowerShell). The manual is varnosk.txt.

Typing the answers

At the console each answer is typed through a line editor, with the keys of Linux:
  Left, Right (Ctrl-B, Ctrl-F)           move by a character
  Ctrl-Left, Ctrl-Right (Alt-B, Alt-F,   move by a word
    Esc then B or F)
  Home, End (Ctrl-A, Ctrl-E)             go to the start or the end of the line
  Backspace; Delete (Ctrl-D)             rub out the character before the cursor; under it
  Ctrl-W (Ctrl-Backspace); Ctrl-K;       rub out the word before the cursor; the rest of
    Ctrl-U                                 the line; the whole line
  Up, Down (Ctrl-P, Ctrl-N)              step through the earlier answers to the same
                                           question, newest first, of this run and earlier
                                           ones: Up and Enter repeat the last answer
  Ctrl-D on an empty line, or Ctrl-Z     the end of the input
    then Enter
  Ctrl-C                                 ends the program
The answers are kept in %LOCALAPPDATA%\varnosk\history, the newest 1,000 to each
question; VARNOSK_HISTORY names another file (set and empty: none are kept). The
manual's LINE EDITING AND HISTORY says more.

Licences

varnosk itself is under the MIT licence (LICENSE.txt). varnosk.exe also carries, linked
statically, code under these licences, whose texts are in the folder licences:
  The GNU C++ runtime (libstdc++, libgcc, libssp): GPL-3 (GPL-3.txt) with the GCC
    Runtime Library Exception 3.1 (gcc-runtime.txt), which lets a program compiled with
    GCC carry it under a licence of the program's choice.
  The mingw-w64 runtime and its threads library (winpthreads): the permissive licences
    listed in mingw-w64.txt.
README
crlf </usr/share/common-licenses/GPL-3 >"$stage/licences/GPL-3.txt"
crlf </usr/share/doc/gcc-mingw-w64-base/copyright >"$stage/licences/gcc-runtime.txt"
crlf </usr/share/doc/mingw-w64-x86-64-dev/copyright >"$stage/licences/mingw-w64.txt"

# The same bytes from the same build: fixed times and order, no extra attributes.
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
# zip keeps local times: in UTC, the same bytes in every time zone.
(cd "$staging" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$zip_file")
echo "$zip_file"
