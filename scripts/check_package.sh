#!/usr/bin/env bash
# Builds the Debian package from a release build, checks it with lintian, extracts it with
# dpkg -x into a temporary folder and runs the typical pass from there against its golden
# transcript.
#
#   scripts/check_package.sh [--built] [build directory]
#
# The build directory is a configured and built release build; by default build/release, which
# the workflow "package" of CMakePresets.json configures and builds first. --built takes the
# package that the workflow has already made there instead of running cpack again.
#
# Prints a line for each step; the output of a step that fails is shown in full. lintian may
# leave informational tags (the README says why); an error or a warning fails the check.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

built=false
if [ "${1:-}" = --built ]; then
    built=true
    shift
fi
build=${1:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "$build" ]; then
    build=$root/build/release
    if ! (cd "$root" && CMAKE_BUILD_PARALLEL_LEVEL=$jobs cmake --workflow --preset package) \
        >"$work/workflow.log" 2>&1; then
        cat "$work/workflow.log" >&2
        echo "the package workflow failed" >&2
        exit 1
    fi
    built=true
fi
if ! $built && ! (cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1; then
    echo "cpack failed:" >&2
    cat "$work/cpack.log" >&2
    exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
package=$(ls "$build"/varnosk_"$version"_*.deb)
echo "   package: ${package#"$root"/} ($(dpkg-deb -f "$package" Depends))"

# The changelog's latest entry is the version that CMake sets.
changelog_version=$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -S Version)
if [ "$changelog_version" != "$version" ]; then
    echo "packaging/debian/changelog is at $changelog_version, the project at $version" >&2
    exit 1
fi

# lintian says it should not run as root; that note is not about the package.
lintian_status=0
lintian --fail-on error,warning -L '>=info' "$package" >"$work/lintian.raw" 2>&1 ||
    lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.raw" >"$work/lintian.log" || true
errors=$(grep -c '^E: ' "$work/lintian.log" || true)
warnings=$(grep -c '^W: ' "$work/lintian.log" || true)
infos=$(grep -c '^I: ' "$work/lintian.log" || true)
echo "   lintian: $errors errors, $warnings warnings, $infos informational tags"
if [ "$lintian_status" -ne 0 ]; then
    cat "$work/lintian.log" >&2
    exit 1
fi
sed 's/^/     /' "$work/lintian.log"

dpkg -x "$package" "$work/root"
program=$work/root/usr/bin/varnosk
for file in usr/share/man/man1/varnosk.1.gz usr/share/doc/varnosk/copyright \
        usr/share/doc/varnosk/changelog.gz; do
    if [ ! -f "$work/root/$file" ]; then
        echo "the package has no $file" >&2
        exit 1
    fi
done
"$program" <"$root/tests/transcripts/typical_pass.in" >"$work/typical_pass.out" 2>"$work/err"
if ! cmp -s "$work/typical_pass.out" "$root/tests/transcripts/typical_pass.out" ||
        [ -s "$work/err" ]; then
    echo "the extracted program's typical pass differs from typical_pass.out:" >&2
    diff <(cat -A "$root/tests/transcripts/typical_pass.out") <(cat -A "$work/typical_pass.out") >&2 || true
    cat "$work/err" >&2
    exit 1
fi
shown_version=$("$program" --version)
if [ "$shown_version" != "varnosk $version" ]; then
    echo "the extracted program says \"$shown_version\", not \"varnosk $version\"" >&2
    exit 1
fi
echo "   dpkg -x: the typical pass matches typical_pass.out; --version says $shown_version"
