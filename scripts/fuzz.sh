#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each of them for a while, from the seed corpora in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [seconds per target]      (default 30)
#
# The build goes to build/fuzz (VARNOSK_FUZZ_BUILD chooses another directory), warnings as errors
# (VARNOSK_FUZZ_WERROR=OFF turns that off). Inputs the fuzzer finds go to <build>/corpus/<target>/,
# crashing inputs to <build>/artifacts/<target>/. The script fails on the first target that
# finds a fault.
set -euo pipefail

seconds=${1:-30}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNOSK_FUZZ_BUILD:-$root/build/fuzz}
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="${CXX_FOR_FUZZ:-clang++}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOSK_FUZZ=ON -DBUILD_TESTING=OFF \
  -DVARNOSK_WERROR="${VARNOSK_FUZZ_WERROR:-ON}"
cmake --build "$build" -j"$jobs" --target fuzz_number_read fuzz_dialogue fuzz_correctly_rounded

for target in number_read dialogue correctly_rounded; do
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  echo "== fuzz_$target for $seconds s"
  "$build/fuzz/fuzz_$target" "$build/corpus/$target" "$root/fuzz/corpus/$target" \
    -dict="$root/fuzz/numbers.dict" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1
done
