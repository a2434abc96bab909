#!/usr/bin/env bash
# Installs what the build and the tests need, builds, and runs every test through ctest: in a
# release build (the x87 backend), in a release build of the soft backend, in an aarch64 cross
# build under qemu, once under AddressSanitizer and UndefinedBehaviorSanitizer, then a short fuzz
# run of each fuzz target.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_foreign_architecture arm64
ensure_packages cmake g++ make pkg-config googletest libgtest-dev libvterm-dev \
    clang libclang-rt-14-dev libmpfr-dev libgmp-dev python3-ephem \
    g++-aarch64-linux-gnu qemu-user libmpfr-dev:arm64 libgmp-dev:arm64 libgtest-dev:arm64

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

echo "== soft backend: release build and tests"
cmake -S "$root" -B "$root/build/soft" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DVARNOSK_WERROR=ON -DVARNOSK_EXTENDED=soft
cmake --build "$root/build/soft" -j "$jobs"
run_ctest "$root/build/soft"

echo "== aarch64: cross build, tests under qemu-aarch64"
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
export CTEST_PARALLEL_LEVEL=$((jobs * 2))
log=$(mktemp)
(cd "$root" && cmake --workflow --preset aarch64-linux) | tee "$log"
count=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")
rm -f "$log"
passed=$((passed + ${count:-0}))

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
