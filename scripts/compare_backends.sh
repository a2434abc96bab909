#!/usr/bin/env bash
# Builds varnosk by two configure presets and compares whole transcripts of the two over generated
# dialogues (sensible, edge and junk answers, one to four passes each). A cross build's program
# runs under its emulator.
#
#   scripts/compare_backends.sh [--first PRESET] [--second PRESET] [dialogues] [seed]
#
# By default the presets release (the x87 backend) and soft, 100000 dialogues, seed 1; for
# instance "--second s390x-linux 100000" compares the big-endian build with the x87 one. Each
# program is built in build/<preset>; a dialogue that differs goes to build/compare-backends.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
first=release
second=soft
while [ $# -gt 0 ]; do
    case $1 in
    --first) first=$2; shift 2 ;;
    --second) second=$2; shift 2 ;;
    *) break ;;
    esac
done
count=${1:-100000}
seed=${2:-1}

# What each build needs: a preset of a cross build is named after its stage (aarch64-linux).
for preset in "$first" "$second"; do
    case $preset in
    sanitize) "$root/scripts/setup.sh" sanitizers ;;
    *-linux) "$root/scripts/setup.sh" "${preset%-linux}" ;;
    *) "$root/scripts/setup.sh" release ;;
    esac
done
for preset in "$first" "$second"; do
    (cd "$root" && cmake --preset "$preset" && cmake --build --preset "$preset" -j "$jobs" \
        --target varnosk) >/dev/null
done
first_command=$(program_command "$root/build/$first")
second_command=$(program_command "$root/build/$second")
# An emulated program waits on qemu's translation now and then: twice as many dialogues at once as
# cores keeps the cores busy (1,000 dialogues under qemu-aarch64 on 2 cores: 23 s, 20 s so).
dialogue_jobs=$jobs
if [ -n "$(build_emulator "$root/build/$first")$(build_emulator "$root/build/$second")" ]; then
    dialogue_jobs=$((jobs * 2))
fi
python3 "$root/scripts/compare_backends.py" --first "$first_command" --second "$second_command" \
    --count "$count" --seed "$seed" --findings "$root/build/compare-backends" --jobs "$dialogue_jobs"
