#!/usr/bin/env bash
# The Windows stage of the tests, under wine:
#   1. the workflow windows-x86_64: the mingw-w64 cross build, warnings as errors, and ctest
#      under wine (every unit test, the golden transcripts in plain mode, the end-to-end tests
#      of plain mode; not those in a pseudo-terminal); a test that fails is run once more,
#      for wine's rare failed start-up (see below), and must pass then;
#   2. generated dialogues through the Windows program and the native x87 one, whole
#      transcripts compared (VARNOSK_WINDOWS_DIALOGUES, default 2000);
#   3. the zip of scripts/dist_windows.sh unpacked, and the typical pass run from it, into a
#      file and into NUL.
#   scripts/test_windows.sh
# The full output goes to build/logs/windows-*.log; a failure shows it.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
ensure_packages g++-mingw-w64-x86-64 cmake googletest libvterm-dev pkg-config python3 zip unzip \
    groff-base bsdextrautils
# Without its recommendations: wine recommends its 32-bit loader, which apt would take from a
# foreign architecture of the machine (armhf here, for the cross builds) with hundreds of
# libraries; the 64-bit one is all the tests run (scripts/wine_run.sh).
ensure_packages --no-install-recommends wine wine64

logs=$root/build/logs
mkdir -p "$logs"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$jobs}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

# Runs a step with its output in a log, shown whole when the step fails.
logged() {
    local log=$logs/windows-$1.log
    shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "windows: failed; the log is $log" >&2
        exit 1
    fi
}

wine_run=$root/scripts/wine_run.sh
"$wine_run" --warm
trap '"$wine_run" --stop' EXIT

start=$SECONDS
logged workflow bash -c "cd '$root' && cmake --workflow --preset windows-x86_64"
echo "windows: $(grep -E '[0-9]+% tests passed' "$logs/windows-workflow.log") under wine" \
    "($((SECONDS - start)) s)"

# The native x87 program of the preset run, the reference.
start=$SECONDS
logged native bash -c "cd '$root' && cmake --preset run && cmake --build --preset run"
program=$root/build/windows-x86_64/varnosk.exe
wrapper=$root/build/windows-x86_64/varnosk-under-wine
retries=$root/build/windows-x86_64/wine-retries
: >"$retries"
# Under load wine now and then fails to start a program: status 1 and nothing written (8 runs
# in 100,000 here, each giving the golden transcript when run again). The program itself always
# writes its banner first, or says on standard error why it could not: such a silent run is
# run once more, and counted.
cat >"$wrapper" <<WRAPPER
#!/usr/bin/env bash
files=\$(mktemp -d)
trap 'rm -rf "\$files"' EXIT
cat >"\$files/in"
for _ in 1 2; do
    status=0
    "$wine_run" "$program" "\$@" <"\$files/in" >"\$files/out" 2>"\$files/err" || status=\$?
    if [ "\$status" -ne 1 ] || [ -s "\$files/out" ] || [ -s "\$files/err" ]; then
        break
    fi
    echo retried >>"$retries"
done
cat "\$files/out"
cat "\$files/err" >&2
exit "\$status"
WRAPPER
chmod +x "$wrapper"
dialogues=${VARNOSK_WINDOWS_DIALOGUES:-2000}
logged dialogues python3 "$root/scripts/compare_backends.py" --first "$root/build/run/varnosk" \
    --second "$wrapper" --count "$dialogues" --jobs "$jobs" \
    --findings "$root/build/compare-windows"
echo "windows: $(tail -n 1 "$logs/windows-dialogues.log"), $(wc -l <"$retries") silent" \
    "start-ups of wine run again ($((SECONDS - start)) s)"

# The release zip, as a user gets it.
logged dist "$root/scripts/dist_windows.sh"
zip_file=$(tail -n 1 "$logs/windows-dist.log")
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"; "$wine_run" --stop' EXIT
unzip -q "$zip_file" -d "$unpacked"
folder=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
for file in varnosk.exe varnosk.txt LICENSE.txt README.txt licences/LGPL-3.txt \
    licences/GPL-3.txt licences/gcc-runtime.txt licences/mingw-w64.txt; do
    if [ ! -s "$folder/$file" ]; then
        echo "windows: the zip has no $file" >&2
        exit 1
    fi
done
transcripts=$root/tests/transcripts
"$wine_run" "$folder/varnosk.exe" <"$transcripts/typical_pass.in" >"$unpacked/typical.out"
if ! cmp -s "$unpacked/typical.out" "$transcripts/typical_pass.out"; then
    echo "windows: the typical pass from the zip differs from tests/transcripts" >&2
    exit 1
fi
# Into NUL, as cmd redirects it: no terminal, and every write taken.
cp "$transcripts/typical_pass.in" "$folder/answers.txt"
(cd "$folder" && "$wine_run" cmd /c "varnosk < answers.txt > NUL")
echo "windows: $(basename "$zip_file") ($(stat -c %s "$zip_file") bytes): the typical pass" \
    "from it as the golden one, and into NUL"
