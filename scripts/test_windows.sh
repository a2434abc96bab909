#!/usr/bin/env bash
# The Windows stage of the tests, under wine:
#   1. the workflow windows-x86_64: the mingw-w64 cross build, warnings as errors, and ctest
#      under wine (every unit test, the golden transcripts in plain mode, the end-to-end tests
#      of plain mode, not those in a pseudo-terminal; and generated dialogues, whole
#      transcripts compared with the x87 reference program's, VARNOSK_COMPARE_DIALOGUES of
#      them, default 2000); a test that fails is run once more and must pass then, and a
#      run that wine failed to start or to end is run again by scripts/wine_run.sh, counted;
#   2. the zip of scripts/dist_windows.sh unpacked, and the typical pass run from it, into a
#      file and into NUL.
#   scripts/test_windows.sh
# The x87 reference is the preset run's build (made here when out of date); what the stage
# needs, scripts/setup.sh windows installs. The full output goes to build/logs/windows-*.log; a
# failure shows it.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

logs=$root/build/logs
build=$root/build/windows-x86_64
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

reference_program >/dev/null
retries=${VARNOSK_WINEPREFIX:-$root/build/wine}.retries
: >"$retries"
start=$SECONDS
logged workflow bash -c "cd '$root' && cmake --workflow --preset windows-x86_64"
echo "windows: $(grep -E '[0-9]+% tests passed' "$logs/windows-workflow.log") under wine," \
    "against the x87 reference $(comparison_summary "$build"); $(wc -l <"$retries") runs" \
    "run again after wine failed to start or to end them ($((SECONDS - start)) s)"

# The release zip, as a user gets it.
logged dist "$root/scripts/dist_windows.sh"
zip_file=$(tail -n 1 "$logs/windows-dist.log")
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"; "$wine_run" --stop' EXIT
unzip -q "$zip_file" -d "$unpacked"
folder=$(find "$unpacked" -mindepth 1 -maxdepth 1 -type d)
for file in varnosk.exe varnosk.txt LICENSE.txt README.txt \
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
