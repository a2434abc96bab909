#!/usr/bin/env bash
# Measures the program against its performance targets:
#   passes per second of a long scripted run    (target >= 100000 passes/s)
#   start-up: a whole run on empty input         (target <= 2 ms)
#   peak resident memory                         (target < 8 MiB)
# then runs the in-process benchmarks of one pass on each path, and of the correctly rounded
# sine, cosine and arc tangent beside the C library's long-double functions.
#
#   scripts/bench.sh [passes]      (default 100000)
#
# Builds a release build in build/bench (VARNOSK_BENCH_BUILD chooses another directory).
# Uses hyperfine for the start-up time and /usr/bin/time for the memory when they are there,
# else the build's own runner (varnosk_run_stats). Reports the figures; exits 1 only when a run
# fails, not when a target is missed.
set -euo pipefail

passes=${1:-100000}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNOSK_BENCH_BUILD:-$root/build/bench}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNOSK_BENCHMARK=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target varnosk varnosk_bench varnosk_run_stats varnosk_math_bench \
  >/dev/null

program=$build/varnosk
runner=$build/bench/varnosk_run_stats
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Saturn from 75 W, 40 N at 10 pm on 1997-06-15 in zone -5; answer 1 between passes, 2 at the end.
awk -v n="$passes" 'BEGIN {
  for (i = 1; i <= n; i++) printf "22 0\n-5\n1997\n6\n15\n75\n1\n5\n40\n%s\n", (i < n ? 1 : 2)
}' >"$work/in"

echo "== $passes passes in plain mode (varnosk < in > out)"
read -r _ _ _ run_ms _ _ _ _ _ run_rss _ _ < <("$runner" -n 1 -i "$work/in" -o "$work/out" -e "$work/err" "$program")
shown=$(grep -c -F '      do again? 1=y 2=n' "$work/out" || true)
if [[ $shown -ne $passes || -s $work/err ]]; then
  echo "the run showed $shown do-again questions, not $passes, or wrote to standard error:" >&2
  head -n 5 "$work/err" >&2
  exit 1
fi
rate=$(awk -v p="$passes" -v ms="$run_ms" 'BEGIN { printf "%.0f", p / (ms / 1000) }')
echo "   $run_ms ms, $rate passes/s, $(wc -c <"$work/out") bytes of output"

echo "== start-up: a whole run on empty input"
if command -v hyperfine >/dev/null &&
  hyperfine -N --warmup 50 --runs 1000 --input /dev/null --output null --ignore-failure \
    --export-json "$work/startup.json" "$program" >/dev/null 2>&1; then
  startup_ms=$(awk -F: '/"mean"/ { gsub(/[ ,]/, "", $2); printf "%.4f", $2 * 1000; exit }' \
    "$work/startup.json")
  echo "   hyperfine, 1000 runs: mean $startup_ms ms"
else
  read -r _ _ _ startup_ms _ median_ms _ min_ms _ startup_rss _ _ < <("$runner" -n 1000 -e /dev/null "$program")
  echo "   1000 runs: mean $startup_ms ms, median $median_ms ms, min $min_ms ms (fork, exec, wait included)"
fi

echo "== peak resident memory"
if [[ -x /usr/bin/time ]]; then
  max_rss_kib() {
    /usr/bin/time -v -o "$work/time" "$program" <"$1" >/dev/null 2>&1
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time"
  }
  big_rss=$(max_rss_kib "$work/in")
  small_rss=$(max_rss_kib /dev/null)
  tool="/usr/bin/time -v"
else
  big_rss=$run_rss
  small_rss=$("$runner" -n 1 -e /dev/null "$program" | awk '{ print $10 }')
  tool="getrusage"
fi
peak_rss=$((big_rss > small_rss ? big_rss : small_rss))
echo "   $tool: $big_rss KiB for $passes passes, $small_rss KiB on empty input"

verdict() { if [[ $1 -eq 1 ]]; then echo "met"; else echo "MISSED"; fi; }
echo "== targets"
echo "   passes/s   $rate (>= 100000): $(verdict "$(awk -v r="$rate" 'BEGIN { print (r >= 100000) }')")"
echo "   start-up   $startup_ms ms (<= 2 ms): $(verdict "$(awk -v t="$startup_ms" 'BEGIN { print (t <= 2) }')")"
echo "   memory     $peak_rss KiB (< 8192 KiB): $(verdict $((peak_rss < 8192)))"

echo "== in-process benchmarks of one pass"
"$build/bench/varnosk_bench" --benchmark_min_time=0.5

echo "== correctly rounded sine, cosine and arc tangent per call, beside the C library's"
"$build/bench/varnosk_math_bench" --benchmark_min_time=0.5
