#!/usr/bin/env bash
# Builds varnosk (build messages go to standard error), then starts the dialogue. The build is
# the preset "run" of CMakePresets.json, in build/run; cmake --build decides what is out of date
# from every file the build reads, and does nothing when the program is current.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build=$root/build/run
"$root/scripts/setup.sh" run
if [ ! -f "$build/CMakeCache.txt" ]; then
    (cd "$root" && cmake --preset run) >&2
fi
(cd "$root" && cmake --build --preset run -j "$jobs") >&2
exec "$build/varnosk" "$@"
