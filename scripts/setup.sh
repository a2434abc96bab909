#!/usr/bin/env bash
# Every change to the machine that the build and the tests need, in one place: Debian packages,
# foreign architectures, the libraries of a cross target unpacked where multiarch cannot install
# them, the npm packages of the page, and GoogleTest built from Debian's sources for Windows.
# Nothing else in the project installs anything;
# CMake only looks, and names this command when something is missing.
#
#   scripts/setup.sh [STAGE...]
#   scripts/setup.sh --list-stages      prints the stages, one a line, and changes nothing
#
# The stages are those of scripts/test.sh (default: all of them; its dist: every artifact of a
# release, scripts/dist.sh), and the other commands':
#   run        the program alone (scripts/run.sh)
#   bench      the benchmarks (scripts/bench.sh)
#   accuracy   the accuracy report and the records' plot (scripts/accuracy.sh, records_plot.sh)
#   picture    the picture of a session (scripts/session_picture.py)
#
# What is there already is left alone, so a second run does nothing and says nothing. The
# package tools' own output goes to build/logs/setup.log; the terminal gets one line per group
# of work done: what, how many, how long. Another install running (apt's lock held) is waited for.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# The test stages come from common.sh.
other_stages=(run bench accuracy picture)
if [ "${1:-}" = --list-stages ]; then
    printf '%s\n' "${test_stages[@]}" "${other_stages[@]}"
    exit 0
fi

usage() {
    echo "usage: $0 [STAGE...]; the stages: ${test_stages[*]} ${other_stages[*]}" >&2
    exit 2
}

# What the program alone needs; a build of a preset with the tests needs the rest too.
program_packages=(cmake g++ make)
test_packages=("${program_packages[@]}" libmpfr-dev libgmp-dev pkg-config python3 googletest
    libgtest-dev libvterm-dev python3-ephem)
# What the terminal pictures are drawn with.
picture_packages=(python3 python3-pyte python3-pil fonts-dejavu-core)
# The browser build, its page and the page's tests in the three engines (WebKitGTK under Xvfb).
web_packages=(emscripten nodejs mandoc chromium "${picture_packages[@]}"
    firefox-esr webkit2gtk-driver xvfb xauth)
# The libraries that a cross build to a Debian architecture takes from that architecture (MPFR,
# the tests' judge, is the native build's alone).
cross_target_libraries=(libgtest-dev)

log=$root/build/logs/setup.log
mkdir -p "$(dirname "$log")"

# Runs a command as root: directly, or through sudo.
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# Runs a command with its output in the log; on failure the log's tail shows why.
quietly() {
    echo "\$ $*" >>"$log"
    if ! "$@" >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "setup: '$*' failed (log: ${log#"$root"/})" >&2
        exit 1
    fi
}

# One line of what a group of work did, and its time.
#   report SECONDS_AT_START TEXT
report() {
    echo "setup: $2 in $((SECONDS - $1)) s" >&2
}

# The names among those given that are not installed. A name without ":arch" means the
# machine's own architecture, as for apt-get; a package of "Architecture: all" counts for every
# architecture.
missing_packages() {
    dpkg-query -W -f='${binary:Package} ${Architecture} ${db:Status-Status}\n' 2>/dev/null |
        awk -v native="$(dpkg --print-architecture)" -v wanted="$*" '
            $3 == "installed" { name = $1; sub(/:.*/, "", name); have[name " " $2] = 1 }
            END {
                count = split(wanted, packages, " ")
                for (i = 1; i <= count; i++) {
                    name = packages[i]
                    arch = native
                    if (index(name, ":")) {
                        arch = substr(name, index(name, ":") + 1)
                        name = substr(name, 1, index(name, ":") - 1)
                    }
                    if (!((name " " arch) in have) && !((name " all") in have)) print packages[i]
                }
            }'
}

apt_updated=false
apt_update() {
    $apt_updated && return 0
    quietly as_root apt-get -o DPkg::Lock::Timeout=900 update
    apt_updated=true
}

# Installs the Debian packages named that are not installed yet. A first argument
# --no-install-recommends is passed on to apt-get.
ensure_packages() {
    local options=()
    if [ "${1:-}" = --no-install-recommends ]; then
        options=("$1")
        shift
    fi
    local missing=()
    mapfile -t missing < <(missing_packages "$@")
    [ ${#missing[@]} -eq 0 ] && return 0
    local begun=$SECONDS
    apt_update
    quietly as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
        install -y -q "${options[@]}" "${missing[@]}"
    local noun="Debian packages"
    [ ${#missing[@]} -eq 1 ] && noun="Debian package"
    report "$begun" "${#missing[@]} $noun installed (${missing[*]:0:6}$(
        [ ${#missing[@]} -gt 6 ] && echo ", ..."))"
}

# Adds a foreign Debian architecture (for its multiarch libraries) when it is not there yet.
ensure_foreign_architecture() {
    dpkg --print-foreign-architectures | grep -qx "$1" && return 0
    local begun=$SECONDS
    as_root dpkg --add-architecture "$1"
    apt_updated=false
    apt_update
    report "$begun" "the Debian architecture $1 added"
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
        wanted+=("$package:$arch")
    done
    local missing=()
    mapfile -t missing < <(missing_packages "${wanted[@]}")
    [ ${#missing[@]} -eq 0 ] && return 0
    local unpacked=$root/build/sysroot/$triplet
    [ -f "$unpacked/.packages" ] && [ "$(cat "$unpacked/.packages")" = "$*" ] && return 0
    ensure_foreign_architecture "$arch"
    if apt-get install -s -qq "${wanted[@]}" >/dev/null 2>&1; then
        ensure_packages "${wanted[@]}"
        return 0
    fi
    local begun=$SECONDS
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
    (cd "$download" && quietly apt-get download "${closure[@]}")
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    local deb
    for deb in "$download"/*.deb; do
        dpkg-deb -x "$deb" "$unpacked"
    done
    rm -rf "$download"
    echo "$*" >"$unpacked/.packages"
    report "$begun" "${#closure[@]} $arch packages unpacked into ${unpacked#"$root"/} (multiarch cannot install them)"
}

# The compiler, qemu and the target's libraries of a cross build to a Debian architecture.
#   ensure_cross_build ARCH
ensure_cross_build() {
    local triplet=${cross_triplet[$1]}
    ensure_packages "g++-$triplet" qemu-user
    ensure_target_libraries "$1" "$triplet" "${cross_target_libraries[@]}"
}

# GoogleTest built for Windows, which Debian has no libraries for, by scripts/deps.sh into
# build/deps/.
ensure_built_libraries() {
    local target=$1
    local begun=$SECONDS
    local prefix said
    said=$(mktemp)
    if ! prefix=$("$root/scripts/deps.sh" "$target" 2>"$said"); then
        cat "$said" >>"$log"
        rm -f "$said"
        tail -n 30 "$log" >&2
        echo "setup: building the libraries for $target failed (log: ${log#"$root"/})" >&2
        exit 1
    fi
    cat "$said" >>"$log"
    # deps.sh says "built" only when it had to build.
    if grep -q "^built GoogleTest for $target" "$said"; then
        report "$begun" "GoogleTest built for $target into ${prefix#"$root"/}"
    fi
    rm -f "$said"
}

# The npm packages of the page, as web/package-lock.json pins them, when they are not there yet.
ensure_npm_packages() {
    local stamp=$root/web/node_modules/.package-lock.json
    if [ -e "$stamp" ] && [ ! "$root/web/package-lock.json" -nt "$stamp" ]; then
        return 0
    fi
    local begun=$SECONDS
    (cd "$root/web" && quietly npm ci --no-audit --no-fund)
    local count
    count=$(find "$root/web/node_modules" -name package.json -path '*/node_modules/*/package.json' \
        -not -path '*/node_modules/*/node_modules/*' | wc -l)
    report "$begun" "$count npm packages installed in web/node_modules"
}

# What each stage needs.
stage() {
    case $1 in
    layers) ensure_packages python3 ;;
    lint) ensure_packages clang-format shellcheck python3 "${program_packages[@]}" ;;
    release | soft | sanitizers) ensure_packages "${test_packages[@]}" ;;
    aarch64) ensure_packages "${test_packages[@]}" && ensure_cross_build arm64 ;;
    armhf) ensure_packages "${test_packages[@]}" && ensure_cross_build armhf ;;
    s390x) ensure_packages "${test_packages[@]}" && ensure_cross_build s390x ;;
    package)
        ensure_packages "${test_packages[@]}" lintian dpkg-dev file
        ensure_cross_build arm64
        ensure_cross_build armhf
        # dpkg-shlibdeps takes a cross package's Depends from the target's C library as dpkg
        # knows it: multiarch's, not the cross compiler's copy.
        ensure_packages libc6:arm64 libc6:armhf
        ;;
    fuzz) ensure_packages "${test_packages[@]}" clang libclang-rt-14-dev ;;
    windows)
        ensure_packages "${test_packages[@]}" g++-mingw-w64-x86-64 zip unzip \
            groff-base bsdextrautils
        # Without its recommendations: wine recommends its 32-bit loader, which apt would take
        # from a foreign architecture of the machine (armhf here, for the cross builds) with
        # hundreds of libraries; the 64-bit one is all the tests run (scripts/wine_run.sh).
        ensure_packages --no-install-recommends wine wine64
        ensure_built_libraries mingw
        ;;
    web)
        ensure_packages "${program_packages[@]}" "${web_packages[@]}"
        # Debian's nodejs leaves npm to a package of its own; other builds of node carry it.
        command -v npm >/dev/null || ensure_packages npm
        ensure_npm_packages
        ;;
    run) ensure_packages "${program_packages[@]}" ;;
    bench) ensure_packages "${program_packages[@]}" python3 libbenchmark-dev valgrind ;;
    accuracy) ensure_packages "${test_packages[@]}" python3-matplotlib ;;
    picture) ensure_packages "${program_packages[@]}" "${picture_packages[@]}" ;;
    dist) for part in package windows web; do stage "$part"; done ;;
    *) usage ;;
    esac
}

stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${test_stages[@]}")
for name in "${stages[@]}"; do
    [[ " ${test_stages[*]} ${other_stages[*]} " == *" $name "* ]] || usage
done
for name in "${stages[@]}"; do
    stage "$name"
done
