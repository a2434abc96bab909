#!/usr/bin/env bash
# Installs what the build and the tests need, then passes every test, in stages:
#   release     a release build (the x87 backend), warnings as errors, every test through ctest
#   soft        the same on the soft backend (MPFR), which other processors use
#   aarch64     the aarch64 cross build (cmake --workflow --preset aarch64-linux), its tests
#               run under qemu-aarch64
#   sanitizers  the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   package     the Debian package: lintian, then the typical pass from the extracted package
#   fuzz        a short run of each fuzz target (VARNOSK_FUZZ_SECONDS, default 30 s each)
#
# Each stage says in a line or two what it ran and what came of it. The builds' output and
# the tests' full output go to log files under build/logs/; a failure shows in full.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_foreign_architecture arm64
ensure_packages cmake g++ make pkg-config googletest libgtest-dev libvterm-dev \
    clang libclang-rt-14-dev libmpfr-dev libgmp-dev lintian dpkg-dev file python3-ephem libedit-dev \
    g++-aarch64-linux-gnu qemu-user libmpfr-dev:arm64 libgmp-dev:arm64 libgtest-dev:arm64 \
    libedit2:arm64

logs=$root/build/logs
mkdir -p "$logs"
started=$SECONDS
passed=0

# Configures and builds; the build's output goes to a log, shown in full when it fails.
build() {
    local name=$1 directory=$2
    shift 2
    local log=$logs/$name-build.log
    if ! { cmake -S "$root" -B "$directory" "$@" && cmake --build "$directory" -j "$jobs"; } \
        >"$log" 2>&1; then
        cat "$log" >&2
        echo "the $name build failed (log: ${log#"$root"/})" >&2
        exit 1
    fi
    local warnings
    warnings=$(grep -c 'warning:' "$log" || true)
    echo "   built ${directory#"$root"/} ($warnings compiler warnings; log: ${log#"$root"/})"
}

# Runs every test of a build through ctest; prints the count, or every failed test's output.
run_ctest() {
    local name=$1 directory=$2
    local log=$logs/$name-ctest.log
    local status=0
    local begun=$SECONDS
    ctest --test-dir "$directory" -j "$jobs" --output-on-failure --no-tests=error \
        >"$log" 2>&1 || status=$?
    local count
    count=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")
    if [ "$status" -ne 0 ] || [ -z "$count" ]; then
        # Everything but the lines of the tests that passed: the failures with their output.
        grep -v -E '^ *Start +[0-9]+: |Test +#[0-9]+: .* Passed ' "$log" >&2
        echo "ctest failed in ${directory#"$root"/} (log: ${log#"$root"/})" >&2
        exit 1
    fi
    passed=$((passed + count))
    echo "   ctest: $count tests passed, 0 failed, in $((SECONDS - begun)) s" \
         "(log: ${log#"$root"/})"
}

echo "== release: build with warnings as errors, then every test"
build release "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DVARNOSK_WERROR=ON
run_ctest release "$root/build/release"

echo "== soft: the soft backend's release build, then every test"
build soft "$root/build/soft" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
    -DVARNOSK_WERROR=ON -DVARNOSK_EXTENDED=soft
run_ctest soft "$root/build/soft"

echo "== aarch64: cmake --workflow --preset aarch64-linux, tests under qemu-aarch64"
log=$logs/aarch64-workflow.log
begun=$SECONDS
if ! (cd "$root" && CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$((jobs * 2)) \
    cmake --workflow --preset aarch64-linux) >"$log" 2>&1; then
    grep -v -E '^ *Start +[0-9]+: |Test +#[0-9]+: .* Passed |^\[ *[0-9]+%\] ' "$log" >&2
    echo "the aarch64 workflow failed (log: ${log#"$root"/})" >&2
    exit 1
fi
count=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")
passed=$((passed + ${count:-0}))
echo "   ctest under qemu-aarch64: ${count:-0} tests passed, 0 failed, in $((SECONDS - begun)) s" \
     "with the build (log: ${log#"$root"/})"

echo "== sanitizers: the same under AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
build sanitize "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
    -DVARNOSK_WERROR=ON -DVARNOSK_SANITIZE=ON
run_ctest sanitize "$root/build/sanitize"

echo "== package: cpack -G DEB from the release build, lintian, the typical pass from dpkg -x"
"$root/scripts/check_package.sh" "$root/build/release"

fuzz_seconds=${VARNOSK_FUZZ_SECONDS:-30}
echo "== fuzz: each target for $fuzz_seconds s"
"$root/scripts/fuzz.sh" "$fuzz_seconds"

echo "== all passed in $((SECONDS - started)) s: $passed tests in the release, soft, aarch64" \
     "and sanitizer builds, the package check, the fuzz run"
