#!/usr/bin/env bash
# Measures the program against its performance targets (scripts/bench.py says how):
#   passes per second of a long scripted run    (target >= 100000 passes/s)
#   start-up: a whole run on empty input against /bin/true, run alternately in one process;
#             the median of the ratios of 31 rounds of 100 runs each     (target <= 1.3)
#   peak resident memory                         (target < 8 MiB)
#   mixed passes per second, both backends side by side: the five planets and the typed path
#   over many dates, run alternately nine times each, the fastest   (x87 at least 1.6 times a
#   named baseline with the C library's sine, cosine and arc tangent; soft >= 50000)
# then runs the in-process benchmarks of one pass on each path, and of the correctly rounded
# sine, cosine and arc tangent beside the C library's long-double functions, and of the soft
# backend's steps beside the MPFR steps they replaced.
#
#   scripts/bench.sh [passes]      (default 100000)
#
# Builds a release build with the benchmarks in build/bench (VARNOSK_BENCH_BUILD chooses another
# directory) and one of the soft backend in build/bench-soft. The baseline of the mixed run is
# the last commit whose numeric model took the C library's sine, cosine and arc tangent
# (1200f43), built in build/bench-baseline from the repository's history; VARNOSK_BENCH_BASELINE
# names another varnosk to take its place, and without the history the mixed run has no
# baseline. Reports the figures; exits 1 only when a run fails, not when a target is missed.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

passes=${1:-100000}
build=${VARNOSK_BENCH_BUILD:-$root/build/bench}
soft_build=$build-soft
"$root/scripts/setup.sh" bench

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNOSK_BENCHMARK=ON \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target varnosk varnosk_bench varnosk_run_stats \
    varnosk_startup_ratio varnosk_math_bench varnosk_steps_bench >/dev/null
cmake -S "$root" -B "$soft_build" -DCMAKE_BUILD_TYPE=Release -DVARNOSK_EXTENDED=soft \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$soft_build" -j "$jobs" --target varnosk >/dev/null

baseline_commit=1200f43
baseline=${VARNOSK_BENCH_BASELINE:-}
if [[ -z $baseline ]] && git -C "$root" cat-file -e "$baseline_commit^{commit}" 2>/dev/null; then
    baseline_build=$build-baseline
    if [[ ! -x $baseline_build/varnosk ]]; then
        rm -rf "$baseline_build"
        mkdir -p "$baseline_build/source"
        git -C "$root" archive "$baseline_commit" | tar -x -C "$baseline_build/source"
        cmake -S "$baseline_build/source" -B "$baseline_build" -DCMAKE_BUILD_TYPE=Release \
            -DBUILD_TESTING=OFF >/dev/null
        cmake --build "$baseline_build" -j "$jobs" --target varnosk >/dev/null
    fi
    baseline=$baseline_build/varnosk
fi

python3 "$root/scripts/bench.py" --build "$build" --soft "$soft_build/varnosk" \
    --passes "$passes" ${baseline:+--baseline "$baseline"}
