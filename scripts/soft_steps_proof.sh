#!/usr/bin/env bash
# Compares the soft backend's steps (add, subtract, multiply, divide, square root) with the x87
# hardware, bits and exception flags, on many operand pairs drawn across every class of the
# format; prints the pairs compared and the differences (must be 0).
#
#   scripts/soft_steps_proof.sh [operand pairs] [seed]      (default 10000000000, seed 1)
#
# Builds a release build in build/proof (VARNOSK_PROOF_BUILD chooses another directory) and
# compares on VARNOSK_STEPS_THREADS threads (default: the jobs of scripts/common.sh). Needs the
# x87 hardware. Exits 1 on any difference.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

count=${1:-10000000000}
seed=${2:-1}
build=${VARNOSK_PROOF_BUILD:-$root/build/proof}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target soft_steps_proof >/dev/null

export VARNOSK_STEPS_THREADS=${VARNOSK_STEPS_THREADS:-$jobs}
echo "== $count operand pairs through the five steps against the x87, seed $seed"
"$build/tests/soft_steps_proof" "$count" "$seed"
