#!/usr/bin/env bash
# The lint stage of the test command: every C++ source as clang-format writes it (.clang-format),
# every shell script without a warning of shellcheck, and every name that the README, doc/ and the
# manual page give in code (paths, scripts and their options, presets, stages, tests, variables,
# symbols) in the tree (scripts/check_docs.py). Fails on the first check that fails, and shows
# what differs or is missing.
#
#   scripts/lint.sh [ROOT]      (default: this repository)
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
cd "$root"

# The project's own sources: not what a build or npm put into the tree.
mapfile -t sources < <(find . \( -path ./build -o -name node_modules -o -path ./.git \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.inc' \) -printf '%P\n' |
    LC_ALL=C sort)
if ! clang-format --dry-run -Werror "${sources[@]}"; then
    echo "lint: not as clang-format writes it (clang-format -i FILE mends it)" >&2
    exit 1
fi

mapfile -t scripts < <({
    find scripts -name '*.sh' -printf '%p\n'
    echo .ci/run
} | LC_ALL=C sort)
if ! shellcheck -x "${scripts[@]}"; then
    echo "lint: shellcheck warns" >&2
    exit 1
fi
if ! documents=$(python3 scripts/check_docs.py "$root" 2>&1); then
    echo "$documents" >&2
    echo "lint: the documents name what the tree does not have" >&2
    exit 1
fi
echo "${#sources[@]} C++ sources as clang-format writes them, ${#scripts[@]} shell scripts" \
    "without a warning of shellcheck"
echo "$documents"
