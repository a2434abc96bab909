#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test through ctest: once in
# a release build, once under AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzz
# run of each fuzz target.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages cmake g++ make pkg-config googletest libgtest-dev libvterm-dev \
    clang libclang-rt-14-dev

passed=0
# Runs every test of a build through ctest and counts the ones that passed.
run_ctest() {
    local log
    log=$(mktemp)
    ctest --test-dir "$1" -j "$jobs" --output-on-failure --no-tests=error | tee "$log"
    local count
    count=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")
    rm -f "$log"
    passed=$((passed + ${count:-0}))
}

echo "== release build and tests"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DVARNOSK_WERROR=ON
cmake --build "$root/build/release" -j "$jobs"
run_ctest "$root/build/release"

echo "== sanitizer build and tests"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cmake -S "$root" -B "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DVARNOSK_WERROR=ON -DVARNOSK_SANITIZE=ON
cmake --build "$root/build/sanitize" -j "$jobs"
run_ctest "$root/build/sanitize"

if [ -x "$root/scripts/fuzz.sh" ]; then
    echo "== short fuzz run"
    "$root/scripts/fuzz.sh" "${VARNOSK_FUZZ_SECONDS:-30}"
fi
echo "== all tests passed (release and sanitizer builds, then the fuzz run)"
echo "ctest: $passed passed, 0 failed"
