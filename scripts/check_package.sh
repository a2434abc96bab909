#!/usr/bin/env bash
# Makes the Debian package of each architecture named, checks it with lintian, extracts it with
# dpkg -x into a temporary folder and runs the typical pass from there (a foreign architecture's
# under its emulator) against its golden transcript.
#
#   scripts/check_package.sh [--built] [ARCH...]      (amd64, arm64, armhf; default all three)
#
# Each package comes from its workflow preset of CMakePresets.json (package, package-arm64,
# package-armhf), which configures and builds its build directory first and runs cpack there;
# the workflow's output goes to build/logs/. --built takes the package that the workflow has
# already made instead.
#
# Prints a few lines for each package; the output of a step that fails is shown in full. An
# error or a warning of lintian fails the check.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

built=false
if [ "${1:-}" = --built ]; then
    built=true
    shift
fi
architectures=("$@")
[ ${#architectures[@]} -eq 0 ] && architectures=("${package_architectures[@]}")
for arch in "${architectures[@]}"; do
    if [ -z "${package_workflow[$arch]:-}" ]; then
        echo "no package for '$arch'; the architectures: ${package_architectures[*]}" >&2
        exit 2
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
logs=$root/build/logs
mkdir -p "$logs"

# The changelog's latest entry is the version that CMake sets.
changelog_version=$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -S Version)
if [ "$changelog_version" != "$version" ]; then
    echo "packaging/debian/changelog is at $changelog_version, the project at $version" >&2
    exit 1
fi

check() {
    local arch=$1
    local workflow=${package_workflow[$arch]}
    local build=$root/build/${package_preset[$arch]}
    local log=$logs/$workflow-workflow.log
    if ! $built && ! (cd "$root" && CMAKE_BUILD_PARALLEL_LEVEL=$jobs \
            cmake --workflow --preset "$workflow") >"$log" 2>&1; then
        cat "$log" >&2
        echo "the $workflow workflow failed (log: ${log#"$root"/})" >&2
        exit 1
    fi
    local package=$build/varnosk_${version}_$arch.deb
    if [ ! -f "$package" ]; then
        echo "no package ${package#"$root"/}" >&2
        exit 1
    fi
    local size
    size=$(stat -c %s "$package")
    echo "   $arch: ${package#"$root"/}, $((size / 1024)) KiB; Depends: $(dpkg-deb -f "$package" Depends)"

    # lintian says it should not run as root; that note is not about the package.
    local lintian_status=0
    lintian --fail-on error,warning -L '>=info' "$package" >"$work/lintian.raw" 2>&1 ||
        lintian_status=$?
    grep -v 'running with root privileges' "$work/lintian.raw" >"$work/lintian.log" || true
    local errors warnings infos
    errors=$(grep -c '^E: ' "$work/lintian.log" || true)
    warnings=$(grep -c '^W: ' "$work/lintian.log" || true)
    infos=$(grep -c '^I: ' "$work/lintian.log" || true)
    echo "      lintian: $errors errors, $warnings warnings, $infos informational tags"
    if [ "$lintian_status" -ne 0 ]; then
        cat "$work/lintian.log" >&2
        exit 1
    fi
    sed 's/^/        /' "$work/lintian.log"

    local extracted=$work/$arch
    dpkg -x "$package" "$extracted"
    local file
    for file in usr/share/man/man1/varnosk.1.gz usr/share/doc/varnosk/copyright \
            usr/share/doc/varnosk/changelog.gz; do
        if [ ! -f "$extracted/$file" ]; then
            echo "the $arch package has no $file" >&2
            exit 1
        fi
    done
    local emulator=()
    mapfile -t emulator < <(build_emulator "$build")
    local program=("${emulator[@]}" "$extracted/usr/bin/varnosk")
    "${program[@]}" <"$root/tests/transcripts/typical_pass.in" >"$work/typical_pass.out" 2>"$work/err"
    if ! cmp -s "$work/typical_pass.out" "$root/tests/transcripts/typical_pass.out" ||
            [ -s "$work/err" ]; then
        echo "the extracted $arch program's typical pass differs from typical_pass.out:" >&2
        diff <(cat -A "$root/tests/transcripts/typical_pass.out") \
            <(cat -A "$work/typical_pass.out") >&2 || true
        cat "$work/err" >&2
        exit 1
    fi
    local shown_version
    shown_version=$("${program[@]}" --version)
    if [ "$shown_version" != "varnosk $version" ]; then
        echo "the extracted $arch program says \"$shown_version\", not \"varnosk $version\"" >&2
        exit 1
    fi
    local how="natively"
    [ ${#emulator[@]} -gt 0 ] && how="under $(basename "${emulator[0]}")"
    echo "      dpkg -x: the typical pass $how matches typical_pass.out; --version says $shown_version"
}

for arch in "${architectures[@]}"; do
    check "$arch"
done
