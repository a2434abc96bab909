#!/usr/bin/env bash
# Sets the machine up (scripts/setup.sh), then passes every test, in stages:
#   layers      every include of the program points down its layers, and only the platform
#               layer names the operating system (scripts/check_layers.py)
#   lint        every C++ source as clang-format writes it, every script clean of shellcheck,
#               the documents' lists as their sources make them and what they name in the tree
#               (scripts/lint.sh, scripts/docs.py)
#   release     a release build (the x87 backend), warnings as errors, every test through ctest
#   soft        the same on the soft backend (integer steps), which other processors use
#   aarch64     the aarch64 cross build, its tests under qemu-aarch64, among them generated
#               dialogues whose transcripts must be the x87 reference program's
#   armhf       the same for the 32-bit ARM cross build, under qemu-arm
#   s390x       the same for the big-endian cross build, under qemu-s390x
#   sanitizers  the same under AddressSanitizer and UndefinedBehaviorSanitizer
#   package     the Debian packages of amd64, arm64 and armhf: lintian, then the typical pass from
#               each extracted package, under its emulator
#   fuzz        a short run of each fuzz target (VARNOSK_FUZZ_SECONDS, default 30 s each)
#   windows     the Windows build (scripts/test_windows.sh): mingw-w64, its tests and generated
#               dialogues under wine against the x87 reference, the zip
#   web         the browser build (scripts/web.sh test): its transcripts and generated dialogues
#               under node against the x87 reference, then the page in Chromium, Firefox ESR
#               and WebKitGTK
#   dist        the release command's own steps (scripts/dist.sh --collect): the artifacts of
#               the package, windows and web stages into build/dist/, with SHA256SUMS checked
#
#   scripts/test.sh [stage...]      (default: every stage above, in order)
#   scripts/test.sh --list-stages   prints the stages, one a line, and does nothing else
#
# The x87 reference program that the cross builds are compared with is the preset run's build,
# made once, before the first stage that needs it. Each build stage is a workflow of
# CMakePresets.json (cmake --workflow --preset NAME). Each stage says in a line or two what it
# ran and what came of it, and the last line the time of each. The builds' output and the
# tests' full output go to log files under build/logs/; a failure shows in full.
# VARNOSK_COMPARE_DIALOGUES sets the dialogues compared per cross build (2000; the web 3000).
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ "${1:-}" = --list-stages ]; then
    printf '%s\n' "${test_stages[@]}"
    exit 0
fi
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${test_stages[@]}")
for stage in "${stages[@]}"; do
    if [[ " ${test_stages[*]} " != *" $stage "* ]]; then
        echo "no stage '$stage'; the stages: ${test_stages[*]}" >&2
        exit 2
    fi
done

setup_stages=()
for stage in "${stages[@]}"; do
    [ "$stage" = dist ] || setup_stages+=("$stage")
done
[ ${#setup_stages[@]} -gt 0 ] && "$root/scripts/setup.sh" "${setup_stages[@]}"

logs=$root/build/logs
mkdir -p "$logs"
started=$SECONDS
times=()
passed=0
builds=()
extras=()
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=$jobs

# Runs a workflow preset, its output to a log; prints the build's warnings and the count of
# tests, or, when it fails, the log without the lines of the steps that went well.
workflow() {
    local preset=$1 what=${2:-ctest}
    local log=$logs/$preset-workflow.log
    local begun=$SECONDS
    if ! (cd "$root" && cmake --workflow --preset "$preset") >"$log" 2>&1; then
        grep -v -E '^ *Start +[0-9]+: |Test +#[0-9]+: .* Passed |^\[ *[0-9]+%\] ' "$log" >&2
        echo "the $preset workflow failed (log: ${log#"$root"/})" >&2
        exit 1
    fi
    local warnings count
    warnings=$(grep -c 'warning:' "$log" || true)
    count=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")
    local directory
    directory=$(sed -n 's/^-- Build files have been written to: //p' "$log" | head -n 1)
    echo "   built ${directory#"$root"/} ($warnings compiler warnings; log: ${log#"$root"/})"
    if [ -n "$count" ]; then
        passed=$((passed + count))
        echo "   $what: $count tests passed, 0 failed, in $((SECONDS - begun)) s with the build"
    fi
}

for stage in "${stages[@]}"; do
    stage_started=$SECONDS
    case $stage in
    layers)
        echo "== layers: every include points down the layers; only the ports name the operating system"
        if ! report=$(python3 "$root/scripts/check_layers.py" 2>&1); then
            echo "$report" >&2
            exit 1
        fi
        echo "   $report"
        extras+=("the layer check")
        ;;
    lint)
        echo "== lint: clang-format, shellcheck and the documents"
        if ! report=$("$root/scripts/lint.sh" 2>&1); then
            echo "$report" >&2
            exit 1
        fi
        echo "   ${report//$'\n'/$'\n'   }"
        extras+=("the lint")
        ;;
    release)
        echo "== release: build with warnings as errors, then every test"
        workflow release
        builds+=(release)
        ;;
    soft)
        echo "== soft: the soft backend's release build, then every test"
        workflow soft
        builds+=(soft)
        ;;
    aarch64 | armhf | s390x)
        preset=$stage-linux
        emulator=qemu-$stage
        [ "$stage" = armhf ] && emulator=qemu-arm
        echo "== $stage: cmake --workflow --preset $preset, tests under $emulator, transcripts against x87"
        reference_program >/dev/null || exit 1
        CTEST_PARALLEL_LEVEL=$((jobs * 2)) workflow "$preset" "ctest under $emulator"
        builds+=("$stage")
        echo "   of them, against the x87 reference: $(comparison_summary "$root/build/$preset")"
        ;;
    sanitizers)
        echo "== sanitizers: the same under AddressSanitizer and UndefinedBehaviorSanitizer"
        workflow sanitize
        builds+=(sanitizer)
        ;;
    package)
        echo "== package: cpack -G DEB for amd64, arm64 and armhf, lintian, the typical pass from dpkg -x"
        "$root/scripts/check_package.sh"
        extras+=("the package check")
        ;;
    fuzz)
        fuzz_seconds=${VARNOSK_FUZZ_SECONDS:-30}
        echo "== fuzz: each target for $fuzz_seconds s"
        "$root/scripts/fuzz.sh" "$fuzz_seconds"
        extras+=("the fuzz run")
        ;;
    windows)
        echo "== windows: the mingw-w64 build, its tests and transcripts under wine, the zip"
        "$root/scripts/test_windows.sh" | sed 's/^windows: /   /'
        extras+=("the Windows build")
        ;;
    web)
        echo "== web: the WebAssembly build under node and its page in Chromium, Firefox and WebKitGTK"
        log=$logs/web.log
        if ! "$root/scripts/web.sh" test >"$log" 2>&1; then
            cat "$log" >&2
            echo "the web stage failed (log: ${log#"$root"/})" >&2
            exit 1
        fi
        grep -E '^(ctest under node|the site is|browser tests|phone tests|the web stage)' "$log" | sed 's/^/   /'
        extras+=("the browser build")
        ;;
    dist)
        echo "== dist: the release's artifacts from the stages above, collected and summed"
        log=$logs/dist.log
        if ! { "$root/scripts/web.sh" pack && "$root/scripts/dist.sh" --collect; } >"$log" 2>&1; then
            cat "$log" >&2
            echo "the dist stage failed (log: ${log#"$root"/})" >&2
            exit 1
        fi
        echo "   $(grep ' bytes$' "$log" | grep -vc SHA256SUMS) artifacts in build/dist/ and their SHA256SUMS, checked (log: ${log#"$root"/})"
        extras+=("the release's collection")
        ;;
    esac
    times+=("$stage $((SECONDS - stage_started)) s")
done

# The builds as "a, b and c", then the other checks, as one list.
summary=""
for ((i = 0; i < ${#builds[@]}; i++)); do
    if ((i == 0)); then
        summary="$passed tests in the ${builds[i]}"
    elif ((i == ${#builds[@]} - 1)); then
        summary+=" and ${builds[i]}"
    else
        summary+=", ${builds[i]}"
    fi
done
if [ ${#builds[@]} -gt 1 ]; then summary+=" builds"; elif [ -n "$summary" ]; then summary+=" build"; fi
for extra in "${extras[@]}"; do
    summary+="${summary:+, }$extra"
done
echo "== all passed in $((SECONDS - started)) s: $summary"
echo "   the stages' times: $(printf '%s, ' "${times[@]}" | sed 's/, $//')"
