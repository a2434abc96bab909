#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own wine prefix, with the program's standard
# streams and exit status passed through; CTest uses it as the cross-compiling emulator.
#   scripts/wine_run.sh PROGRAM.exe [ARGUMENT...]
#   scripts/wine_run.sh --warm    creates the prefix if needed and keeps a wine server running
#                                 for it, so that the runs that follow start at once
#   scripts/wine_run.sh --stop    ends that wine server and every wine process of the prefix
# The prefix is VARNOSK_WINEPREFIX, by default build/wine under the repository: never the
# user's own. Whoever warms the prefix stops it when done.
#
# Under load wine now and then fails in one of two ways, each run giving the right transcript
# when run again:
#   - it fails to start a program: status 1 and nothing written (8 runs in 100,000 here). A
#     Windows program of the project always writes something first, or says on standard error
#     why it could not;
#   - its loader fails as the process exits, after the program's whole output: status 127 and,
#     as the last line of standard error, "Inconsistency detected by ld.so: dl-fini.c: ...:
#     _dl_fini: Assertion ... failed!" (1 run in 20,000). The project's programs never exit
#     with 127 (their statuses are 0, 1, 2 and those of signals), so no message of their own is
#     taken for it.
# Such a run is run once more, with the same standard input, and counted by a line in
# <prefix>.retries: the reason, then the command.
# VARNOSK_WINE names the wine loader to run (by default wine's own 64-bit one).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

export WINEPREFIX=${VARNOSK_WINEPREFIX:-$root/build/wine}
# Without this wine writes a line of diagnostics to standard error on every run.
export WINEDEBUG=-all
# No Mono or Gecko install prompt when the prefix is made, and no window: there is no display.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

# Debian's wine command prefers a 32-bit loader when one is installed, even one of a foreign
# architecture that cannot run here: the 64-bit loader is taken directly when it is there.
if [ -n "${VARNOSK_WINE:-}" ]; then
    wine=$VARNOSK_WINE
elif [ -x /usr/lib/wine/wine64 ]; then
    wine=/usr/lib/wine/wine64
    export WINELOADER=$wine
elif command -v wine >/dev/null; then
    wine=wine
else
    echo "wine_run.sh: wine is not installed (Debian: wine)" >&2
    exit 127
fi

# Making a prefix takes seconds; parallel tests wait for the one that makes it.
ensure_prefix() {
    [ -e "$WINEPREFIX/system.reg" ] && return 0
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -e "$WINEPREFIX/system.reg" ]; then
            "$wine" cmd /c exit >/dev/null 2>&1 </dev/null
            wineserver -w
        fi
    ) 9>"$WINEPREFIX.lock"
}

case ${1:-} in
--warm)
    ensure_prefix
    # Fails when a server of the prefix is running already: that one serves.
    wineserver -p 2>/dev/null || true
    "$wine" cmd /c exit >/dev/null 2>&1 </dev/null
    ;;
--stop)
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
    fi
    ;;
'' | -h | --help)
    sed -n '2,9s/^# \{0,1\}//p' "${BASH_SOURCE[0]}" >&2
    [ -n "${1:-}" ]
    ;;
*)
    ensure_prefix
    # A retry holds what the program writes until it ends, and replays its input: only where
    # both streams of output are pipes or files and the input is not a terminal. A device's own
    # answer to a write (a full disk, a closed stream) must reach the program itself.
    if [ -t 0 ] || ! { [ -p /dev/stdout ] || [ -f /dev/stdout ]; } ||
        ! { [ -p /dev/stderr ] || [ -f /dev/stderr ]; }; then
        exec "$wine" "$@"
    fi
    files=$(mktemp -d)
    trap 'rm -rf "$files"' EXIT
    cat >"$files/in"
    for attempt in 1 2; do
        status=0
        "$wine" "$@" <"$files/in" >"$files/out" 2>"$files/err" || status=$?
        [ "$attempt" -eq 2 ] && break
        if [ "$status" -eq 1 ] && [ ! -s "$files/out" ] && [ ! -s "$files/err" ]; then
            echo "silent start: $*" >>"$WINEPREFIX.retries"
        elif [ "$status" -eq 127 ] && tail -n 1 "$files/err" | grep -q -E \
            '^Inconsistency detected by ld\.so: dl-fini\.c: [0-9]+: _dl_fini: Assertion .* failed!$'; then
            echo "loader failed at exit: $*" >>"$WINEPREFIX.retries"
        else
            break
        fi
    done
    cat "$files/out"
    cat "$files/err" >&2
    exit "$status"
    ;;
esac
