#!/usr/bin/env bash
# Builds GMP and MPFR as static libraries for a cross target from Debian's own source packages,
# and, for a target whose tests are built, GoogleTest from Debian's googletest, and prints the
# folder they are installed in (the only line on standard output):
#   scripts/deps.sh mingw   x86_64-w64-mingw32 (the posix-thread mingw-w64 compilers), with
#                           GoogleTest for the tests that run under wine
#   scripts/deps.sh wasm    wasm32 with emscripten (GMP in portable C with 64-bit limbs); the
#                           browser build runs only whole transcripts, so no GoogleTest
# scripts/setup.sh runs it, after installing the compilers and adding the source indexes; the
# toolchain files only look for the folder.
# The folder is build/deps/<target>-gmp<version>-mpfr<version>; a run that finds it complete
# for the same versions and recipe does nothing, so a change of either source version (a
# Debian update) or of the recipe below builds afresh. CMAKE_BUILD_PARALLEL_LEVEL caps make's jobs.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

target=${1:-}
case $target in
mingw | wasm) ;;
*)
    echo "usage: $0 mingw|wasm" >&2
    exit 2
    ;;
esac
make_jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
deps=$root/build/deps

if ! apt-cache showsrc --only-source gmp 2>/dev/null | grep -q '^Version:'; then
    echo "no source index for gmp: run scripts/setup.sh, which adds it" >&2
    exit 1
fi

# The newest version of a source package that the archive offers, the one apt-get source takes.
source_version() {
    local newest='' version
    for version in $(apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p'); do
        if [ -z "$newest" ] || dpkg --compare-versions "$version" gt "$newest"; then
            newest=$version
        fi
    done
    echo "$newest"
}

# Debian's GMP source leaves out the manual (doc/), which its generated configure and Makefile.in
# still list. Mended once, when unpacked: a newer configure would make the builds made from it
# run configure again.
mend_source() {
    local package=$1 tree=$2
    if [ "$package" = gmp ] && [ ! -d "$tree/doc" ]; then
        sed -i 's| doc/Makefile||' "$tree/configure"
        sed -i -E '/^(DIST_)?SUBDIRS *=/ s/ doc( |$)/\1/' "$tree/Makefile.in"
    fi
}

# Fetches and unpacks a source package once per version, printing the unpacked tree's path.
unpacked_source() {
    local package=$1 version=$2
    local folder=$deps/src/${package}_${version#*:}
    if [ ! -e "$folder/.unpacked" ]; then
        rm -rf "$folder"
        mkdir -p "$folder"
        # The download runs as the invoking user: the folder may be closed to apt's own user.
        if ! (cd "$folder" && apt-get source -qq -o APT::Sandbox::User="$(id -un)" \
            "$package=$version" >&2); then
            echo "apt-get source $package=$version failed" >&2
            exit 1
        fi
        mend_source "$package" "$(find "$folder" -mindepth 1 -maxdepth 1 -type d -print -quit)"
        touch "$folder/.unpacked"
    fi
    find "$folder" -mindepth 1 -maxdepth 1 -type d -print -quit
}

gmp_version=$(source_version gmp)
mpfr_version=$(source_version mpfr4)
if [ -z "$gmp_version" ] || [ -z "$mpfr_version" ]; then
    echo "cannot tell the versions of the gmp and mpfr4 source packages" >&2
    exit 1
fi

# Each target's recipe: the compilers and the configure arguments. It is written into the
# finished folder, so that a changed recipe builds afresh.
common_arguments=(--enable-static --disable-shared)
# The sources' paths (in assertions) without the clone's folder: the same bytes from any clone.
path_flags="-ffile-prefix-map=$root/="
case $target in
mingw)
    # The posix-thread compilers: the win32-thread ones have no std::mutex. MPFR keeps its
    # caches per thread, or threads sharing them corrupt GMP's allocations.
    export CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix
    export CFLAGS="-O2 $path_flags"
    wrapper=()
    gmp_arguments=(--host=x86_64-w64-mingw32 "${common_arguments[@]}")
    mpfr_arguments=(--host=x86_64-w64-mingw32 "${common_arguments[@]}" --enable-thread-safe)
    gtest_arguments=(-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$CC"
        -DCMAKE_CXX_COMPILER="$CXX")
    ;;
wasm)
    # No assembly for wasm32: GMP's portable C code, with the limb a 64-bit long long
    # (numeric/mpfr_bits.hpp relies on 64-bit limbs; 32-bit ones are also about half as fast).
    # Optimised links run emscripten's JavaScript optimiser, which needs node's acorn (Debian
    # keeps it outside node's own search path).
    export NODE_PATH=/usr/share/nodejs
    export CFLAGS="-O2 $path_flags"
    wrapper=(emconfigure)
    gmp_arguments=(--host=none --disable-assembly "${common_arguments[@]}" limb_standard=longlong
        CC_FOR_BUILD=gcc)
    mpfr_arguments=(--host=none "${common_arguments[@]}")
    gtest_arguments=()
    ;;
esac
recipe="gmp $gmp_version: ${gmp_arguments[*]}
mpfr $mpfr_version: ${mpfr_arguments[*]}
CC=${CC:-emcc} CFLAGS=$CFLAGS"
if [ "$target" = mingw ]; then
    gtest_version=$(dpkg-query -W -f='${Version}' googletest)
    recipe+="
googletest $gtest_version: ${gtest_arguments[*]}"
fi

prefix=$deps/$target-gmp${gmp_version#*:}-mpfr${mpfr_version#*:}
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

gmp_source=$(unpacked_source gmp "$gmp_version") || exit 1
mpfr_source=$(unpacked_source mpfr4 "$mpfr_version") || exit 1

# configure, make and make install of one autotools source in its own build folder.
autotools_build() {
    local source=$1 folder=$2
    shift 2
    mkdir -p "$folder" &&
        (cd "$folder" &&
            "${wrapper[@]}" "$source/configure" --prefix="$prefix" "$@" &&
            "${wrapper[@]/emconfigure/emmake}" make -j "$make_jobs" &&
            "${wrapper[@]/emconfigure/emmake}" make install)
}

gtest_build() {
    local configure=(cmake)
    [ "$target" = wasm ] && configure=(emcmake cmake)
    "${configure[@]}" -S /usr/src/googletest -B "$work/googletest" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "${gtest_arguments[@]}" &&
        cmake --build "$work/googletest" -j "$make_jobs" &&
        cmake --install "$work/googletest"
}

# Each step says when it is done, for the summary below. (set -e does not reach into a
# function whose status an if tests, hence the chain.)
build_all() {
    autotools_build "$gmp_source" "$work/gmp" "${gmp_arguments[@]}" &&
        echo "GMP built after $((SECONDS - started)) s" &&
        autotools_build "$mpfr_source" "$work/mpfr" --with-gmp="$prefix" "${mpfr_arguments[@]}" &&
        echo "MPFR built after $((SECONDS - started)) s" &&
        if [ "$target" = mingw ]; then
            gtest_build && echo "GoogleTest built after $((SECONDS - started)) s"
        fi
}

started=$SECONDS
rm -rf "$prefix"
work=$deps/work/$target
rm -rf "$work"
mkdir -p "$work"
log=$deps/$target-build.log
echo "building GMP $gmp_version and MPFR $mpfr_version${gtest_version:+ and GoogleTest $gtest_version}" \
    "for $target (log: ${log#"$root"/})" >&2
if ! build_all >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "the build for $target failed (log: ${log#"$root"/})" >&2
    rm -rf "$prefix"
    exit 1
fi
limb_bits=$(sed -n 's/^#define GMP_LIMB_BITS *\([0-9]*\).*/\1/p' "$prefix/include/gmp.h")
if [ "$limb_bits" != 64 ]; then
    echo "GMP for $target has ${limb_bits:-unknown}-bit limbs, not 64" >&2
    exit 1
fi
grep -h ' built after ' "$log" | tr '\n' ';' | sed 's/;$/\n/; s/;/; /g' >&2
printf '%s\n' "$recipe" >"$stamp"
# The build folder and the libraries of earlier versions are of no further use.
rm -rf "$work"
find "$deps" -mindepth 1 -maxdepth 1 -type d -name "$target-gmp*" ! -path "$prefix" -exec rm -rf {} +
echo "built the libraries for $target in $((SECONDS - started)) s" >&2
echo "$prefix"
