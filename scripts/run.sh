#!/usr/bin/env bash
# Builds varnosk when needed (build messages go to standard error), then starts the dialogue.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

build="$root/build/release"
if [ ! -x "$build/varnosk" ] || [ -n "$(find "$root/app" "$root/console" "$root/numeric" \
        "$root/timescales" "$root/planets" "$root/horizon" "$root/CMakeLists.txt" \
        -newer "$build/varnosk" -print -quit)" ]; then
    ensure_packages cmake g++ make libmpfr-dev libgmp-dev libedit-dev
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >&2
    cmake --build "$build" --target varnosk -j "$jobs" >&2
fi
exec "$build/varnosk"
