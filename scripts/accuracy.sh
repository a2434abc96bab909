#!/usr/bin/env bash
# Measures how far varnosk's planets are from PyEphem's over 1900-2100 and rewrites
# doc/accuracy.md, doc/accuracy.png and the Accuracy block of README.md.
#
#   scripts/accuracy.sh            the full run
#   scripts/accuracy.sh --sample   a few dates per planet, checks only (what ctest runs)
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh" accuracy

# The program of the preset release (build/release), which the test command builds too.
(cd "$root" && cmake --preset release && cmake --build --preset release -j "$jobs" \
    --target varnosk) >/dev/null

# Debian's interpreter, the one that sees the Debian packages.
/usr/bin/python3 "$root/scripts/accuracy.py" --program "$root/build/release/varnosk" "$@"
