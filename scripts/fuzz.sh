#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each of them for a while, from the seed corpora in fuzz/corpus/<target>/.
#
#   scripts/fuzz.sh [seconds per target]      (default 30)
#
# The build is the workflow "fuzz" of CMakePresets.json, in build/fuzz, warnings as errors.
# Inputs the fuzzer finds go to <build>/corpus/<target>/,
# crashing inputs to <build>/artifacts/<target>/. The build's output goes to <build>/build.log,
# the fuzzers' progress to <build>/fuzz.log; the script prints each target's final figures, and
# the whole report of a target that finds a fault, then fails.
set -euo pipefail

# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
seconds=${1:-30}
build=$root/build/fuzz
mkdir -p "$build"
build_log=$build/build.log
log=$build/fuzz.log

if ! (cd "$root" && CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset fuzz) \
    >"$build_log" 2>&1; then
    cat "$build_log" >&2
    echo "the fuzz build failed (log: ${build_log#"$root"/})" >&2
    exit 1
fi
echo "   built fuzz_number_read, fuzz_dialogue, fuzz_backends and fuzz_correctly_rounded with clang (log: ${build_log#"$root"/})"

# One figure of libFuzzer's final statistics from a target's part of the log.
stat() { sed -n "s/^stat::$1: *//p" "$2" | tail -n 1; }

: >"$log"
for target in number_read dialogue backends correctly_rounded; do
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  part=$(mktemp)
  status=0
  artifacts_before=$(find "$build/artifacts/$target" -type f | wc -l)
  begun=$SECONDS
  "$build/fuzz/fuzz_$target" "$build/corpus/$target" "$root/fuzz/corpus/$target" \
    -dict="$root/fuzz/numbers.dict" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -rss_limit_mb=2048 -artifact_prefix="$build/artifacts/$target/" -print_final_stats=1 \
    >"$part" 2>&1 || status=$?
  { echo "== fuzz_$target for $seconds s"; cat "$part"; } >>"$log"
  findings=$(( $(find "$build/artifacts/$target" -type f | wc -l) - artifacts_before ))
  runs=$(stat number_of_executed_units "$part")
  rate=$(stat average_exec_per_sec "$part")
  added=$(stat new_units_added "$part")
  rss=$(stat peak_rss_mb "$part")
  echo "   fuzz_$target: ${runs:-?} runs in $((SECONDS - begun)) s (${rate:-?}/s), ${added:-?}" \
       "new inputs in the corpus, findings: $findings, peak ${rss:-?} MB"
  if [ "$status" -ne 0 ]; then
    # The whole report, without the progress lines that lead up to it.
    grep -v -E '^#[0-9]+' "$part" >&2
    echo "fuzz_$target found a fault (exit status $status); its input is in" \
         "${build#"$root"/}/artifacts/$target/, the whole run in ${log#"$root"/}" >&2
    rm -f "$part"
    exit 1
  fi
  rm -f "$part"
done
echo "   progress of every run: ${log#"$root"/}"
