#!/usr/bin/env bash
# Measures the program against its performance targets:
#   passes per second of a long scripted run    (target >= 100000 passes/s)
#   start-up: a whole run on empty input against /bin/true, run alternately in one process;
#             the median of the ratios of 31 rounds of 100 runs each     (target <= 1.3)
#   peak resident memory                         (target < 8 MiB)
#   mixed passes per second, both backends side by side: the five planets and the typed path
#   over many dates, run alternately nine times each, the fastest   (x87 at least 1.6 times a
#   named baseline with the C library's sine, cosine and arc tangent; soft >= 50000)
# then runs the in-process benchmarks of one pass on each path, and of the correctly rounded
# sine, cosine and arc tangent beside the C library's long-double functions.
#
#   scripts/bench.sh [passes]      (default 100000)
#
# Builds a release build in build/bench (VARNOSK_BENCH_BUILD chooses another directory) and one
# of the soft backend in build/bench-soft. The baseline of the mixed run is the last commit whose
# numeric model took the C library's sine, cosine and arc tangent (1200f43), built in
# build/bench-baseline from the repository's history; VARNOSK_BENCH_BASELINE names another
# varnosk to take its place, and without the history the mixed run has no baseline.
# Uses /usr/bin/time for the memory when it is there, else the build's own runner
# (varnosk_run_stats). Reports the figures; exits 1 only when a run fails, not when a target is
# missed.
set -euo pipefail

passes=${1:-100000}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNOSK_BENCH_BUILD:-$root/build/bench}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNOSK_BENCHMARK=ON \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target varnosk varnosk_bench varnosk_run_stats \
  varnosk_startup_ratio varnosk_math_bench >/dev/null
soft_build=$build-soft
cmake -S "$root" -B "$soft_build" -DCMAKE_BUILD_TYPE=Release -DVARNOSK_EXTENDED=soft \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$soft_build" -j"$jobs" --target varnosk >/dev/null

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

# Mixed passes: the planets in turn and every sixth pass a typed position, the date moving by
# 37.25 days a pass from 1900 on, the longitude and latitude changing with it.
mixed_passes=$((passes / 2))
awk -v n="$mixed_passes" 'BEGIN {
  for (i = 1; i <= n; i++) {
    year = 1900 + int(i * 37 / 365) % 200; month = 1 + i % 12; day = 1 + (i * 7) % 28 + 0.25
    printf "%d %d\n%d\n%d\n%d\n%.2f\n%d\n", i % 24, i % 60, (i % 25) - 12, year, month, day,
           (i * 13) % 180
    if (i % 6 == 0) printf "2\n%d %d %d\n%d %d 0\n", i % 24, i % 60, i % 60, (i % 170) - 85, i % 60
    else printf "1\n%d\n", 1 + i % 5
    printf "%d\n%s\n", (i % 170) - 85, (i < n ? 1 : 2)
  }
}' >"$work/mixed"
echo "== $mixed_passes mixed passes in plain mode, the backends side by side (fastest of 9 each)"
mixed_programs=("x87:$program" "soft:$soft_build/varnosk")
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
    cmake --build "$baseline_build" -j"$jobs" --target varnosk >/dev/null
  fi
  baseline=$baseline_build/varnosk
fi
if [[ -n $baseline ]]; then
  mixed_programs+=("baseline:$baseline")
fi
# Nine rounds, the programs alternating within each; a program's figure is its fastest run,
# the one least slowed by the shared machine's other work (the median is shown beside it).
mixed_rounds=9
declare -A mixed_ms=()
for ((round = 1; round <= mixed_rounds; round++)); do
  for entry in "${mixed_programs[@]}"; do
    name=${entry%%:*}
    read -r _ _ _ ms _ < <("$runner" -n 1 -i "$work/mixed" -o "$work/mixed.$name" -e /dev/null \
      "${entry#*:}")
    mixed_ms[$name]="${mixed_ms[$name]:-} $ms"
  done
done
rate_of() { awk -v p="$mixed_passes" -v ms="$1" 'BEGIN { printf "%.0f", p / (ms / 1000) }'; }
declare -A mixed_rate=()
for entry in "${mixed_programs[@]}"; do
  name=${entry%%:*}
  sorted_ms=$(tr ' ' '\n' <<<"${mixed_ms[$name]}" | sed '/^$/d' | sort -g)
  fastest_ms=$(sed -n 1p <<<"$sorted_ms")
  median_ms=$(sed -n "$(((mixed_rounds + 1) / 2))p" <<<"$sorted_ms")
  mixed_rate[$name]=$(rate_of "$fastest_ms")
  echo "   $name: fastest $fastest_ms ms, ${mixed_rate[$name]} passes/s" \
       "(median $median_ms ms, $(rate_of "$median_ms") passes/s)"
done
if ! cmp -s "$work/mixed.x87" "$work/mixed.soft"; then
  echo "the x87 and soft transcripts of the mixed run differ" >&2
  exit 1
fi
echo "   the two transcripts are the same, byte for byte"

echo "== start-up: a whole run on empty input, against /bin/true"
read -r _ rounds _ runs _ true_us _ program_us _ ratio _ ratio_min _ ratio_max _ _ < <(
  "$build/bench/varnosk_startup_ratio" -r 31 -n 100 "$program")
echo "   $rounds rounds of $runs runs each, alternating: /bin/true $true_us us, varnosk $program_us us"
echo "   ratio: median $ratio (lowest $ratio_min, highest $ratio_max)"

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
echo "   start-up   $ratio times /bin/true (<= 1.3): $(verdict "$(awk -v r="$ratio" 'BEGIN { print (r <= 1.3) }')")"
echo "   memory     $peak_rss KiB (< 8192 KiB): $(verdict $((peak_rss < 8192)))"
if [[ -n ${mixed_rate[baseline]:-} ]]; then
  speedup=$(awk -v r="${mixed_rate[x87]}" -v b="${mixed_rate[baseline]}" 'BEGIN { printf "%.2f", r / b }')
  echo "   mixed x87  ${mixed_rate[x87]} passes/s, $speedup times the baseline's ${mixed_rate[baseline]}" \
       "(>= 1.6 against a build with the C library's functions):" \
       "$(verdict "$(awk -v s="$speedup" 'BEGIN { print (s >= 1.6) }')")"
else
  echo "   mixed x87  ${mixed_rate[x87]} passes/s (VARNOSK_BENCH_BASELINE names a build to compare with)"
fi
echo "   mixed soft ${mixed_rate[soft]} passes/s (>= 50000): $(verdict "$(awk -v r="${mixed_rate[soft]}" 'BEGIN { print (r >= 50000) }')")"

# Google Benchmark's rows of repeated runs, without the aggregates other than the fastest ("_min").
fastest_rows() { grep -v -e '_mean ' -e '_median ' -e '_stddev ' -e '_cv '; }

echo "== in-process benchmarks of one pass"
# Five repetitions of each; the fastest is the cost of a pass.
"$build/bench/varnosk_bench" --benchmark_min_time=0.3 --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true | fastest_rows

echo "== correctly rounded sine, cosine and arc tangent per call, beside the C library's"
# Nine repetitions of each, interleaved at random so that a slow spell of the machine falls on
# both sides alike; the fastest repetition of each is its cost per call.
"$build/bench/varnosk_math_bench" --benchmark_min_time=0.2 --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/math.csv" --benchmark_out_format=csv | fastest_rows
# Each row of a function beside the C library's row of the same arguments (sin_X, sinl_X).
echo "== per call, the share of the C library's time, fastest of nine each (target: at most 1/3)"
awk -F, '/^"/ { gsub(/"/, "", $1); if ($1 !~ /_min$/) next; sub(/_min$/, "", $1)
                time[$1] = $4; order[++n] = $1 }
  END {
    for (i = 1; i <= n; i++) {
      name = order[i]; split(name, part, "_"); c = part[1] "l" substr(name, length(part[1]) + 1)
      if (part[1] ~ /^(sin|cos|atan)$/ && c in time) {
        share = time[name] / time[c]
        printf "   %-24s %6.1f ns beside %6.1f ns: %.2f %s\n", name, time[name], time[c], share,
               (share <= 1 / 3 ? "met" : "MISSED")
      }
    }
  }' "$work/math.csv" | sort
