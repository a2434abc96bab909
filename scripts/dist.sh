#!/usr/bin/env bash
# Makes every artifact of the version, checks each, and puts them into build/dist/ with a
# SHA256SUMS file: a release is this one command and the files it lists.
#
#   scripts/dist.sh
#
# Each artifact is a function below that makes and checks it (its report on standard error) and
# prints its path; the list `artifacts` names them. An artifact that cannot be made or fails its
# check fails the whole run, so no release leaves one out. A new artifact is one more function
# and its name in the list.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"


# The Debian package of an architecture, made and checked by scripts/check_package.sh: lintian,
# then the typical pass from the extracted package, under its emulator.
debian_package() {
    "$root/scripts/check_package.sh" "$1" >&2
    echo "$root/build/${package_preset[$1]}/varnosk_${version}_$1.deb"
}
deb_amd64() { debian_package amd64; }
deb_arm64() { debian_package arm64; }
deb_armhf() { debian_package armhf; }

# The browser build's static site, packed by scripts/web.sh after its tests.
tar_web() {
    "$root/scripts/web.sh" test >&2
    echo "$root/$("$root/scripts/web.sh" dist | tail -n 1)"
}

# The Windows program in a zip: the Windows test stage makes it (scripts/dist_windows.sh) and
# runs the typical pass from it under wine.
zip_windows() {
    "$root/scripts/test_windows.sh" >&2
    echo "$root/build/dist/varnosk-$version-windows-x86_64.zip"
}

artifacts=(deb_amd64 deb_arm64 deb_armhf zip_windows tar_web)

ensure_packages "${preset_packages[@]}" lintian dpkg-dev file
ensure_cross_build arm64
ensure_cross_build armhf

dist=$root/build/dist
rm -rf "$dist"
mkdir -p "$dist"
for artifact in "${artifacts[@]}"; do
    echo "== $artifact"
    path=$("$artifact")
    if [ ! -f "$path" ]; then
        echo "$artifact made no file $path" >&2
        exit 1
    fi
    [ "$(dirname "$path")" = "$dist" ] || cp "$path" "$dist/"
done
(cd "$dist" && sha256sum -- * >SHA256SUMS)
echo "== varnosk $version in ${dist#"$root"/}:"
(cd "$dist" && for file in *; do printf '   %-28s %8d bytes\n' "$file" "$(stat -c %s "$file")"; done)
