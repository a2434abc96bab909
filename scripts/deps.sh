#!/usr/bin/env bash
# Builds GoogleTest for the Windows cross build (x86_64-w64-mingw32, the posix-thread mingw-w64
# compilers) from Debian's googletest sources, for the tests that run under wine, and prints the
# folder it is installed in (the only line on standard output):
#   scripts/deps.sh mingw
# scripts/setup.sh runs it, after installing the compilers; the toolchain file only looks for the
# folder. The folder is build/deps/<target>-googletest<version>; a run that finds it complete for
# the same version and recipe does nothing, so a change of either (a Debian update, or the recipe
# below) builds afresh. CMAKE_BUILD_PARALLEL_LEVEL caps the build's jobs.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

target=${1:-}
case $target in
mingw) ;;
*)
    echo "usage: $0 mingw" >&2
    exit 2
    ;;
esac
make_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
deps=$root/build/deps

# The posix-thread compilers: the win32-thread ones have no std::mutex.
compilers=(-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix
    -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix)
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
# The recipe is written into the finished folder, so that a changed recipe builds afresh.
recipe="googletest $gtest_version: ${compilers[*]}"

prefix=$deps/$target-googletest$gtest_version
stamp=$prefix/.complete
complete() { [ -e "$stamp" ] && [ "$(cat "$stamp")" = "$recipe" ]; }
if complete; then
    echo "$prefix"
    exit 0
fi
# Two builds at once (parallel stages of the tests) share the one that runs first.
mkdir -p "$deps"
exec 9>"$deps/$target.lock"
flock 9
if complete; then
    echo "$prefix"
    exit 0
fi

started=$SECONDS
rm -rf "$prefix"
work=$deps/work/$target
rm -rf "$work"
mkdir -p "$work"
log=$deps/$target-build.log
echo "building GoogleTest $gtest_version for $target (log: ${log#"$root"/})" >&2
if ! (cmake -S /usr/src/googletest -B "$work/googletest" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "${compilers[@]}" &&
    cmake --build "$work/googletest" -j "$make_jobs" &&
    cmake --install "$work/googletest") >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "the build for $target failed (log: ${log#"$root"/})" >&2
    rm -rf "$prefix"
    exit 1
fi
printf '%s\n' "$recipe" >"$stamp"
# The build folder and the libraries of earlier versions (or recipes) are of no further use.
rm -rf "$work"
find "$deps" -mindepth 1 -maxdepth 1 -type d -name "$target-*" ! -path "$prefix" -exec rm -rf {} +
echo "built GoogleTest for $target in $((SECONDS - started)) s" >&2
echo "$prefix"
