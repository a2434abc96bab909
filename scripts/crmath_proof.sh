#!/usr/bin/env bash
# Compares the correctly rounded sine, cosine and arc tangent with MPFR, bit for bit, on many
# arguments per function (ranges the stages use, and the hard places); prints for each function
# the count compared, the differences (must be 0), the 128-bit evaluations and the fallbacks.
# Then the exact fallback alone, forced on a hundredth as many arguments (one in four beyond
# 2^53), with the times it raised its precision.
#
#   scripts/crmath_proof.sh [count per function] [seed]      (default 100000000, seed 1)
#
# Builds a release build in build/proof (VARNOSK_PROOF_BUILD chooses another directory) and
# compares on VARNOSK_CRMATH_THREADS threads (default: every core). VARNOSK_PROOF_TOOLCHAIN
# names a CMake toolchain file for a cross build with the soft backend, whose comparison runs
# under the toolchain's emulator, on one thread unless VARNOSK_CRMATH_THREADS says otherwise
# (Debian 12's qemu-arm 7.2 crashes when a dynamically linked armhf program starts a thread).
# Exits 1 on any difference.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

count=${1:-100000000}
seed=${2:-1}
build=${VARNOSK_PROOF_BUILD:-$root/build/proof}
configure=(-DCMAKE_BUILD_TYPE=Release)
emulator=
if [ -n "${VARNOSK_PROOF_TOOLCHAIN:-}" ]; then
    toolchain=$(realpath "$VARNOSK_PROOF_TOOLCHAIN")
    configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVARNOSK_EXTENDED=soft)
    # The emulator that the toolchain file names for the build's tests.
    query=$(mktemp --suffix=.cmake)
    trap 'rm -f "$query"' EXIT
    # shellcheck disable=SC2016  # CMake's variables, not the shell's
    printf '%s\n' 'include(${TOOLCHAIN})' \
        'string(REPLACE ";" " " emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")' \
        'message("${emulator}")' >"$query"
    emulator=$(cmake -DTOOLCHAIN="$toolchain" -P "$query" 2>&1)
fi

cmake -S "$root" -B "$build" "${configure[@]}" >/dev/null
cmake --build "$build" -j"$jobs" --target crmath_proof >/dev/null

if [ -n "$emulator" ]; then
    export VARNOSK_CRMATH_THREADS=${VARNOSK_CRMATH_THREADS:-1}
else
    export VARNOSK_CRMATH_THREADS=${VARNOSK_CRMATH_THREADS:-$jobs}
fi

echo "== $count arguments per function against MPFR, seed $seed${emulator:+, under ${emulator%% *}}"
# shellcheck disable=SC2086  # the emulator is a command with its arguments
$emulator "$build/tests/crmath_proof" "$count" "$seed"
exact_count=$((count / 100 > 0 ? count / 100 : 1))
echo "== the exact fallback alone on $exact_count arguments per function against MPFR"
# shellcheck disable=SC2086
$emulator "$build/tests/crmath_proof" exact "$exact_count" "$seed"
