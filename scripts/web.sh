#!/usr/bin/env bash
# varnosk in a browser: the WebAssembly build and its page.
#   scripts/web.sh build   GMP and MPFR for wasm (once), the program, the site in build/web
#   scripts/web.sh serve   serves build/web on http://127.0.0.1:8000 (any static host serves it)
#   scripts/web.sh test    the stage of the test command: builds, then compares the wasm
#                          program's plain-mode transcripts with the native x87 build's (the
#                          golden ones and VARNOSK_WEB_DIALOGUES generated dialogues, 3000 by
#                          default), then runs the page's unit tests (node --test) and its
#                          browser tests in chromium, firefox and WebKitGTK
#   scripts/web.sh picture the test, then its screenshot of the typical pass as doc/web.png
#   scripts/web.sh bench   the speed and size figures (doc/performance.md)
#   scripts/web.sh dist    packs the site as build/dist/varnosk-<version>-web.tar.gz
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

site=$root/build/web
web_jobs=$((jobs < 4 ? jobs : 4))
web_packages=(emscripten nodejs mandoc chromium python3 python3-pyte python3-pil fonts-dejavu-core
    m4 dpkg-dev)
# The browsers that the browser tests drive besides chromium, and what WebKitGTK needs to run.
web_browser_packages=(firefox-esr webkit2gtk-driver xvfb xauth)

# The npm packages of the page, as web/package-lock.json pins them, when they are not there yet.
npm_packages() {
    local stamp=$root/web/node_modules/.package-lock.json
    if [ ! -e "$stamp" ] || [ "$root/web/package-lock.json" -nt "$stamp" ]; then
        (cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error)
    fi
}

build() {
    ensure_packages "${web_packages[@]}"
    # Debian's nodejs leaves npm to a package of its own; other builds of node carry it.
    command -v npm >/dev/null || ensure_packages npm
    npm_packages
    CMAKE_BUILD_PARALLEL_LEVEL=$web_jobs cmake --workflow --preset web >/dev/null
    # Runs the wasm program under node as a command, for the transcript comparisons.
    local launcher=$root/build/web-build/varnosk-node
    printf '#!/bin/sh\nexec node --no-experimental-fetch "%s" "%s" "$@"\n' \
        "$root/web/node_launcher.js" "$site/varnosk.js" >"$launcher"
    chmod +x "$launcher"
    echo "the site is in ${site#"$root"/} ($(du -sk "$site" | cut -f1) KiB)"
}

# The native x87 program that the transcripts are compared with, in a build folder of its own.
native_program() {
    local folder=$root/build/web-native
    ensure_packages "${program_packages[@]}" >&2
    cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$folder" --target varnosk -j "$web_jobs" >/dev/null
    echo "$folder/varnosk"
}

# Every golden transcript: standard output, standard error and the exit status.
golden_transcripts() {
    local program=$1 input base got_status want_status count=0
    local out err
    out=$(mktemp) err=$(mktemp)
    for input in "$root"/tests/transcripts/*.in; do
        base=${input%.in}
        got_status=0
        "$program" <"$input" >"$out" 2>"$err" || got_status=$?
        want_status=0
        "$2" <"$input" >/dev/null 2>&1 || want_status=$?
        if ! cmp -s "$out" "$base.out" || { [ -e "$base.err" ] && ! cmp -s "$err" "$base.err"; } ||
            { [ ! -e "$base.err" ] && [ -s "$err" ]; } || [ "$got_status" != "$want_status" ]; then
            echo "the wasm program's transcript of ${input#"$root"/} differs" >&2
            rm -f "$out" "$err"
            return 1
        fi
        count=$((count + 1))
    done
    rm -f "$out" "$err"
    echo "golden transcripts: $count of $count byte-identical under node"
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

# The page in the three engines, one after the other; a failure names its engine.
browser_tests() {
    local references=$1 native=$2
    ensure_packages "${web_browser_packages[@]}"
    local engine failed=()
    for engine in chromium firefox; do
        (cd "$root/web" && node tests/browser_test.js "$engine" "$site" "$references" "$native") ||
            failed+=("$engine")
    done
    (cd "$root/web" && xvfb-run -a node tests/webkit_test.js "$site" "$references" "$native") ||
        failed+=(webkit)
    if [ ${#failed[@]} -gt 0 ]; then
        echo "the browser tests failed in: ${failed[*]}" >&2
        return 1
    fi
}

run_test() {
    local started=$SECONDS
    build
    local native
    native=$(native_program)
    local wasm=$root/build/web-build/varnosk-node
    golden_transcripts "$wasm" "$native"
    python3 "$root/scripts/compare_backends.py" --first "$native" --second "$wasm" \
        --count "${VARNOSK_WEB_DIALOGUES:-3000}" --jobs "$web_jobs" \
        --findings "$root/build/compare-web"
    local references
    references=$(reference_screens "$native")
    # The page's line editor, answer store and colours under node's own test runner.
    (cd "$root/web" && node --test --test-reporter=dot tests/unit/)
    browser_tests "$references" "$native"
    echo "the web stage passed in $((SECONDS - started)) s (screenshots in build/web-test/)"
}

# The README's picture of the page: the typical pass's screenshot of a passing test run.
picture() {
    run_test
    cp "$root/build/web-test/typical_pass.png" "$root/doc/web.png"
    echo "doc/web.png"
}

serve() {
    [ -e "$site/index.html" ] || build
    echo "serving ${site#"$root"/} on http://127.0.0.1:8000/ (Ctrl-C stops)"
    exec python3 -m http.server 8000 --bind 127.0.0.1 --directory "$site"
}

dist() {
    build >&2
    local name
    name=varnosk-$version-web
    mkdir -p "$root/build/dist"
    local archive=$root/build/dist/$name.tar.gz
    # The same bytes for the same site: sorted names, no owners, the times of the version.
    tar --sort=name --owner=0 --group=0 --numeric-owner --mtime='2000-01-01 00:00Z' \
        -C "$root/build" --transform "s,^web,$name," -cf - web | gzip -n -9 >"$archive"
    echo "${archive#"$root"/}"
}

bench() {
    build >&2
    local native
    native=$(native_program)
    (cd "$root/web" && node tests/bench.js "$site" "$native")
}

case ${1:-} in
build) build ;;
serve) serve ;;
test) run_test ;;
picture) picture ;;
bench) bench ;;
dist) dist ;;
*)
    echo "usage: $0 build|serve|test|picture|bench|dist" >&2
    exit 2
    ;;
esac
