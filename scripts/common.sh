# Shared by every script: the repository root, the job count and the install of Debian packages.
# shellcheck shell=bash disable=SC2034  # (its variables are for the scripts that source it)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# VARNOSK_JOBS caps the parallel jobs on a machine shared with other work.
jobs=${VARNOSK_JOBS:-$(nproc 2>/dev/null || echo 2)}
# The version, as project() of CMakeLists.txt sets it once for everything.
version=$(sed -n 's/^project(varnosk VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

# What a build of a preset with the tests needs (release, soft, sanitize); the program alone
# needs the first six.
program_packages=(cmake g++ make libmpfr-dev libgmp-dev libedit-dev)
preset_packages=("${program_packages[@]}" pkg-config python3 googletest libgtest-dev libvterm-dev
    python3-ephem)

# Runs a command as root: directly, or through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# Whether a package is installed. A name without ":arch" means the machine's own architecture,
# as for apt-get: the package of another architecture (libmpfr-dev:arm64 for a cross build) does
# not count for it. A package of "Architecture: all" (cmake-data) has one copy for every
# architecture, so it counts too.
package_installed() {
    local package=$1
    local wanted=${package#*:}
    [ "$wanted" = "$package" ] && wanted=$(dpkg --print-architecture)
    dpkg-query -W -f='${Status} ${Architecture}\n' "${package%%:*}" 2>/dev/null |
        grep -q -E "^install ok installed ($wanted|all)\$"
}

# Installs the Debian packages named that are not installed yet (as root, or through sudo).
# A first argument --no-install-recommends is passed on to apt-get.
ensure_packages() {
    local options=()
    if [ "${1:-}" = --no-install-recommends ]; then
        options=("$1")
        shift
    fi
    local missing=()
    local package
    for package in "$@"; do
        package_installed "$package" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}" >&2
    as_root apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${options[@]}" "${missing[@]}" >&2
}

# Adds a foreign Debian architecture (for its multiarch libraries) when it is not there yet.
ensure_foreign_architecture() {
    if dpkg --print-foreign-architectures | grep -qx "$1"; then
        return 0
    fi
    echo "adding the Debian architecture $1" >&2
    as_root dpkg --add-architecture "$1"
    as_root apt-get update -qq >&2
}

# Makes the libraries of a cross build's target architecture available: installed through
# multiarch where they can be, else unpacked into build/sysroot/<triplet>, where the toolchain
# files (cmake/debian-cross.cmake) look too. Multiarch installs a library of another architecture
# only at the very version of the machine's own C library; a target whose packages lag behind
# (s390x has no security updates in Debian 12) cannot be installed beside it, but its packages,
# unpacked, build and run under qemu just as well.
#   ensure_target_libraries ARCH TRIPLET PACKAGE...      (package names without ":arch")
ensure_target_libraries() {
    local arch=$1 triplet=$2
    shift 2
    local wanted=() package
    for package in "$@"; do
        package_installed "$package:$arch" || wanted+=("$package:$arch")
    done
    [ ${#wanted[@]} -eq 0 ] && return 0
    ensure_foreign_architecture "$arch"
    if apt-get install -s -qq "${wanted[@]}" >/dev/null 2>&1; then
        ensure_packages "${wanted[@]}"
        return 0
    fi
    local unpacked=$root/build/sysroot/$triplet
    [ -f "$unpacked/.packages" ] && [ "$(cat "$unpacked/.packages")" = "$*" ] && return 0
    echo "unpacking into ${unpacked#"$root"/}: ${wanted[*]} (multiarch cannot install them)" >&2
    local download
    download=$(mktemp -d)
    # apt fetches as the user _apt where it can write.
    chmod 0777 "$download"
    # The libraries' own run-time dependencies of that architecture, without the C library's.
    local closure=()
    mapfile -t closure < <(apt-cache depends --recurse --no-recommends --no-suggests \
        --no-conflicts --no-breaks --no-replaces --no-enhances "${wanted[@]}" |
        sed -n "s/^\([a-z0-9][a-z0-9.+-]*:$arch\)\$/\1/p" |
        grep -v -E '^(libc6|libgcc-s1|libstdc\+\+6|gcc-[0-9]+-base|libcrypt1):' | sort -u)
    (cd "$download" && apt-get download -qq "${closure[@]}") >&2
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    local deb
    for deb in "$download"/*.deb; do
        dpkg-deb -x "$deb" "$unpacked"
    done
    rm -rf "$download"
    echo "$*" >"$unpacked/.packages"
}

# The cross builds: the Debian architecture, its GNU triplet (the cross compiler g++-<triplet>,
# the toolchain file cmake/<triplet>.cmake), the libraries a build with the tests needs.
declare -A cross_triplet=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf
    [s390x]=s390x-linux-gnu)
cross_target_libraries=(libmpfr-dev libgmp-dev libgtest-dev libedit2)

# Installs what the cross build to a Debian architecture needs: its compiler, qemu, its libraries.
#   ensure_cross_build ARCH
ensure_cross_build() {
    local triplet=${cross_triplet[$1]}
    ensure_packages "g++-$triplet" qemu-user
    ensure_target_libraries "$1" "$triplet" "${cross_target_libraries[@]}"
}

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
