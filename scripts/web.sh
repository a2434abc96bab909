#!/usr/bin/env bash
# varnosk in a browser: the WebAssembly build and its page.
#   scripts/web.sh build   the program and the site in build/web
#   scripts/web.sh serve   serves build/web on http://127.0.0.1:8000 (any static host serves it)
#   scripts/web.sh test    the stage of the test command: the workflow preset web (the build,
#                          then ctest: the golden transcripts and VARNOSK_COMPARE_DIALOGUES
#                          generated dialogues, 3000 by default, under node, compared with the
#                          x87 reference program's), then the page's unit tests (node --test)
#                          and its browser tests in chromium, firefox and WebKitGTK, at a
#                          desktop's size and at a phone's (Tonight's panel at both)
#   scripts/web.sh picture the test, then its screenshot of the typical pass as doc/web.png
#   scripts/web.sh bench   the speed and size figures (doc/performance.md)
#   scripts/web.sh pack    packs the built site as build/web-pack/varnosk-<version>-web.tar.gz
# What it needs, scripts/setup.sh web installs (run by the test command); the x87 reference is
# the preset run's build, made here when it is missing.
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

site=$root/build/web
web_jobs=$((jobs < 4 ? jobs : 4))
logs=$root/build/logs

# Runs a step with its output in a log, shown whole when the step fails.
logged() {
    local log=$logs/web-$1.log
    shift
    mkdir -p "$logs"
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "web: failed; the log is ${log#"$root"/}" >&2
        exit 1
    fi
}

# The workflow web: configure, build and, unless told not to, ctest.
build() {
    if [ "${1:-}" = --no-tests ]; then
        (cd "$root" && logged configure cmake --preset web &&
            CMAKE_BUILD_PARALLEL_LEVEL=$web_jobs logged build cmake --build --preset web)
    else
        (cd "$root" && CMAKE_BUILD_PARALLEL_LEVEL=$web_jobs CTEST_PARALLEL_LEVEL=$web_jobs \
            logged workflow cmake --workflow --preset web)
        echo "ctest under node: $(grep -E '[0-9]+% tests passed' "$logs/web-workflow.log");" \
            "against the x87 reference $(comparison_summary "$root/build/web-build")"
    fi
    echo "the site is in ${site#"$root"/} ($(du -sk "$site" | cut -f1) KiB)"
}

# The native program's screens that the browser tests compare the page with.
reference_screens() {
    local program=$1 folder=$root/build/web-test/reference
    mkdir -p "$folder"
    /usr/bin/python3 "$root/web/tests/reference_screen.py" "$program" \
        "$root/tests/transcripts/typical_pass.in" >"$folder/typical.json"
    local name
    for name in bad_input fault; do
        cp "$root/web/tests/$name.in" "$folder/$name.in"
        /usr/bin/python3 "$root/web/tests/reference_screen.py" "$program" "$folder/$name.in" \
            >"$folder/$name.json"
    done
    echo "$folder"
}

# The page in the three engines, one after the other, then at a phone's sizes in each; a
# failure names its engine.
browser_tests() {
    local references=$1 native=$2
    local engine failed=()
    for engine in chromium firefox; do
        (cd "$root/web" && node tests/browser_test.js "$engine" "$site" "$references" "$native") ||
            failed+=("$engine")
    done
    (cd "$root/web" && xvfb-run -a node tests/webkit_test.js "$site" "$references" "$native") ||
        failed+=(webkit)
    # Where to look: the picture of a pass's direction, in each engine.
    for engine in chromium firefox webkit; do
        (cd "$root/web" && xvfb-run -a node tests/sky_picture_test.js "$engine" "$site" "$native") ||
            failed+=("$engine (where to look)")
    done
    # Tonight: the panel's night, chart and Here key, in each engine.
    for engine in chromium firefox webkit; do
        (cd "$root/web" && xvfb-run -a node tests/tonight_test.js "$engine" "$site" "$native") ||
            failed+=("$engine (tonight)")
    done
    for engine in chromium firefox; do
        (cd "$root/web" && node tests/phone_test.js "$engine" "$site" "$references") ||
            failed+=("$engine (phone)")
    done
    (cd "$root/web" && xvfb-run -a node tests/phone_test.js webkit "$site" "$references") ||
        failed+=("webkit (phone)")
    if [ ${#failed[@]} -gt 0 ]; then
        echo "the browser tests failed in: ${failed[*]}" >&2
        return 1
    fi
}

run_test() {
    local started=$SECONDS
    local native
    native=$(reference_program) || exit 1
    build
    local references
    references=$(reference_screens "$native")
    # The page's line editor, answer store and colours under node's own test runner.
    (cd "$root/web" && node --test --test-reporter=dot tests/unit/)
    browser_tests "$references" "$native"
    echo "the web stage passed in $((SECONDS - started)) s (screenshots in build/web-test/)"
}

# The README's picture of the page: the typical pass's screenshot in Chromium of a passing test
# run, which the browser tests write as build/web-test/<engine>-<test>.png.
picture() {
    run_test
    local shot=$root/build/web-test/chromium-typical_pass.png
    if [ ! -s "$shot" ]; then
        echo "web: the test run wrote no ${shot#"$root"/}" >&2
        exit 1
    fi
    cp "$shot" "$root/doc/web.png"
    echo "doc/web.png"
}

serve() {
    [ -e "$site/index.html" ] || build --no-tests
    echo "serving ${site#"$root"/} on http://127.0.0.1:8000/ (Ctrl-C stops)"
    exec python3 -m http.server 8000 --bind 127.0.0.1 --directory "$site"
}

# The same bytes for the same site: sorted names, no owners, the time of the source.
pack() {
    [ -e "$site/index.html" ] || build --no-tests >&2
    local name=varnosk-$version-web
    local archive=$root/build/web-pack/$name.tar.gz
    mkdir -p "$(dirname "$archive")"
    tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        -C "$root/build" --transform "s,^web,$name," -cf - web | gzip -n -9 >"$archive"
    echo "${archive#"$root"/}"
}

bench() {
    build --no-tests >&2
    local native
    native=$(reference_program) || exit 1
    (cd "$root/web" && xvfb-run -a node tests/bench.js "$site" "$native")
}

case ${1:-} in
build) build --no-tests ;;
serve) serve ;;
test) run_test ;;
picture) picture ;;
bench) bench ;;
pack) pack ;;
*)
    echo "usage: $0 build|serve|test|picture|bench|pack" >&2
    exit 2
    ;;
esac
