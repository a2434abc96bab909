#!/usr/bin/env bash
# Makes every artifact of the version, checks each, and puts them into build/dist/ with a
# SHA256SUMS file: a release is this one command and the files it lists.
#
#   scripts/dist.sh              installs what it needs, makes and checks every artifact, then
#                                collects them
#   scripts/dist.sh --collect    only collects the artifacts that the stages of the test command
#                                have made (package, windows, web): what the test command runs
#
# Each artifact has a function below that makes and checks it (its report on standard error)
# and one that names the file it makes; the list `artifacts` names them. An artifact that cannot
# be made, fails its check or is missing fails the whole run, so no release leaves one out. A
# new artifact is one more pair of functions and its name in the list. Every artifact's time is
# SOURCE_DATE_EPOCH (scripts/common.sh), so the same source makes the same bytes.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The Debian package of an architecture, made and checked by scripts/check_package.sh: lintian,
# then the typical pass from the extracted package, under its emulator.
deb_path() { echo "$root/build/${package_preset[$1]}/varnosk_${version}_$1.deb"; }
make_deb_amd64() { "$root/scripts/check_package.sh" amd64; }
make_deb_arm64() { "$root/scripts/check_package.sh" arm64; }
make_deb_armhf() { "$root/scripts/check_package.sh" armhf; }
path_deb_amd64() { deb_path amd64; }
path_deb_arm64() { deb_path arm64; }
path_deb_armhf() { deb_path armhf; }

# The Windows program in a zip: the Windows test stage makes it (scripts/dist_windows.sh) and
# runs the typical pass from it under wine.
make_zip_windows() { "$root/scripts/test_windows.sh"; }
path_zip_windows() { echo "$root/build/windows-zip/varnosk-$version-windows-x86_64.zip"; }

# The browser build's static site, tested by scripts/web.sh, then packed.
make_tar_web() { "$root/scripts/web.sh" test && "$root/scripts/web.sh" pack; }
path_tar_web() { echo "$root/build/web-pack/varnosk-$version-web.tar.gz"; }

artifacts=(deb_amd64 deb_arm64 deb_armhf zip_windows tar_web)

# build/dist/ holds the artifacts named, a SHA256SUMS file that sha256sum -c accepts, nothing
# else; the listing says what is there.
collect() {
    local dist=$root/build/dist
    rm -rf "$dist"
    mkdir -p "$dist"
    local artifact path
    for artifact in "${artifacts[@]}"; do
        path=$("path_$artifact")
        if [ ! -f "$path" ]; then
            echo "$artifact: no file ${path#"$root"/}" >&2
            exit 1
        fi
        cp "$path" "$dist/"
    done
    local sums
    sums=$(cd "$dist" && find . -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort |
        xargs sha256sum --)
    echo "$sums" >"$dist/SHA256SUMS"
    if ! (cd "$dist" && sha256sum --quiet -c SHA256SUMS); then
        echo "the checksums of ${dist#"$root"/} do not hold" >&2
        exit 1
    fi
    echo "varnosk $version in ${dist#"$root"/}, with SHA256SUMS:"
    local file
    (cd "$dist" && for file in *; do
        printf '   %-32s %8d bytes\n' "$file" "$(stat -c %s "$file")"
    done)
}

case ${1:-} in
--collect) ;;
'')
    "$root/scripts/setup.sh" dist
    for artifact in "${artifacts[@]}"; do
        echo "== $artifact"
        "make_$artifact" >&2
    done
    ;;
*)
    sed -n '2,9s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
    exit 2
    ;;
esac
collect
