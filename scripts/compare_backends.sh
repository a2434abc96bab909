#!/usr/bin/env bash
# Builds varnosk on the x87 and on the soft backend and compares whole transcripts of the two
# over generated dialogues (sensible, edge and junk answers, one to four passes each).
#
#   scripts/compare_backends.sh [dialogues] [seed]      (default 100000 dialogues, seed 1)
#
# Builds in build/release and build/soft; a dialogue that differs goes to build/compare-backends.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
count=${1:-100000}
seed=${2:-1}

ensure_packages cmake g++ make python3 libmpfr-dev libgmp-dev
for backend in x87 soft; do
    build=$root/build/release
    [ "$backend" = soft ] && build=$root/build/soft
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNOSK_EXTENDED="$backend" \
        >/dev/null
    cmake --build "$build" -j "$jobs" --target varnosk >/dev/null
done
python3 "$root/scripts/compare_backends.py" --first "$root/build/release/varnosk" \
    --second "$root/build/soft/varnosk" --count "$count" --seed "$seed" \
    --findings "$root/build/compare-backends" --jobs "$jobs"
