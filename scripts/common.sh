# Shared by every script: the repository root, the job count, the version and the time of the
# artifacts. (What the machine needs is installed by scripts/setup.sh alone.)
# shellcheck shell=bash disable=SC2034  # (its variables are for the scripts that source it)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# VARNOSK_JOBS caps the parallel jobs on a machine shared with other work.
jobs=${VARNOSK_JOBS:-$(nproc 2>/dev/null || echo 2)}
# The version, as project() of CMakeLists.txt sets it once for everything.
version=$(sed -n 's/^project(varnosk VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

# The time of every artifact, so that the same source packs to the same bytes: the one the
# caller sets (SOURCE_DATE_EPOCH, as Debian's tools take it), else the last commit's, else, in a
# tree that is not a git clone (a release tarball), the date of the changelog's latest entry.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
        SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
    else
        SOURCE_DATE_EPOCH=$(date -d "$(sed -n 's/^ -- .*>  //p' \
            "$root/packaging/debian/changelog" | head -n 1)" +%s)
    fi
fi
export SOURCE_DATE_EPOCH

# The stages of the test command (scripts/test.sh), in the order it runs them by default;
# scripts/setup.sh prepares the machine for each of them, and for the other commands' stages.
test_stages=(layers lint release soft aarch64 armhf s390x sanitizers package fuzz windows web dist)

# The cross builds: the Debian architecture and its GNU triplet (the cross compiler
# g++-<triplet>, the toolchain file cmake/<triplet>.cmake).
declare -A cross_triplet=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf
    [s390x]=s390x-linux-gnu)

# The Debian package of each architecture built here, by the workflow preset that makes it in the
# build directory of its configure preset (build/<preset>).
package_architectures=(amd64 arm64 armhf)
declare -A package_workflow=([amd64]=package [arm64]=package-arm64 [armhf]=package-armhf)
declare -A package_preset=([amd64]=release [arm64]=aarch64-linux [armhf]=armhf-linux)

# The emulator that runs a build's programs here, one word a line; nothing for a native build.
# A cross build's toolchain file records it in the cache (cmake/debian-cross.cmake).
#   build_emulator BUILD_DIRECTORY
build_emulator() {
    local emulator
    emulator=$(sed -n 's/^VARNOSK_EMULATOR:INTERNAL=//p' "$1/CMakeCache.txt")
    if [ -n "$emulator" ]; then tr ';' '\n' <<<"$emulator"; fi
}

# The command that runs a build's program, as one line for a shell (emulator first).
#   program_command BUILD_DIRECTORY
program_command() {
    local words=()
    mapfile -t words < <(build_emulator "$1")
    printf '%q ' "${words[@]}" "$1/varnosk"
}

# The x87 reference program that every comparison with x87 uses, the preset run's build
# (build/run/varnosk): built when out of date, its output in build/logs/reference.log. Prints
# its path.
reference_program() {
    local log=$root/build/logs/reference.log
    mkdir -p "$(dirname "$log")"
    if ! (cd "$root" && cmake --preset run && cmake --build --preset run) >"$log" 2>&1; then
        cat "$log" >&2
        echo "the x87 reference build failed (log: ${log#"$root"/})" >&2
        return 1
    fi
    echo "$root/build/run/varnosk"
}

# The line in which the comparison with the x87 reference (ctest's dialogues.as_the_x87_reference)
# summed up its dialogues, and that of its nights (nights.as_the_x87_reference) after it, from
# the last ctest run of a build.
#   comparison_summary BUILD_DIRECTORY
comparison_summary() {
    local log=$1/Testing/Temporary/LastTest.log nights
    grep -o -E '[0-9]+ dialogues[^(]*\([^)]*\) compared in [0-9]+ s[^:]*: [0-9]+ differ' \
        "$log" | head -n 1 | tr -d '\n'
    nights=$(grep -o -E '[0-9]+ nights, [^:]*: [0-9]+ differ' "$log" | head -n 1)
    if [ -n "$nights" ]; then
        printf '; %s' "$nights"
    fi
    echo
}
