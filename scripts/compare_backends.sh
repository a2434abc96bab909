#!/usr/bin/env bash
# Builds varnosk on the x87 and on the soft backend and compares whole transcripts of the two
# over generated dialogues (sensible, edge and junk answers, one to four passes each).
#
#   scripts/compare_backends.sh [dialogues] [seed]      (default 100000 dialogues, seed 1)
#
# Builds the program of the presets release and soft (build/release, build/soft); a dialogue
# that differs goes to build/compare-backends.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
count=${1:-100000}
seed=${2:-1}

ensure_packages "${preset_packages[@]}"
for preset in release soft; do
    (cd "$root" && cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs" \
        --target varnosk) >/dev/null
done
python3 "$root/scripts/compare_backends.py" --first "$root/build/release/varnosk" \
    --second "$root/build/soft/varnosk" --count "$count" --seed "$seed" \
    --findings "$root/build/compare-backends" --jobs "$jobs"
