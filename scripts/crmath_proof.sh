#!/usr/bin/env bash
# Compares the correctly rounded sine, cosine and arc tangent with MPFR, bit for bit, on many
# arguments per function (ranges the stages use, and the hard places), on all cores; prints for
# each function the count compared, the differences (must be 0) and the fallbacks taken.
#
#   scripts/crmath_proof.sh [count per function] [seed]      (default 100000000, seed 1)
#
# Builds a release build in build/proof (VARNOSK_PROOF_BUILD chooses another directory). Exits 1
# on any difference.
set -euo pipefail

count=${1:-100000000}
seed=${2:-1}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNOSK_PROOF_BUILD:-$root/build/proof}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target crmath_proof >/dev/null

echo "== $count arguments per function against MPFR, seed $seed"
"$build/tests/crmath_proof" "$count" "$seed"
