#!/usr/bin/env bash
# The lint stage of the test command: every C++ source as clang-format writes it (.clang-format),
# every shell script without a warning of shellcheck, and the documents (scripts/docs.py): their
# lists (stages, presets, variables, the program's environment and options) as their sources
# make them, and the paths, links and commands they give as the tree has them. The program's
# options come from its --help: the x87 reference build (build/run/varnosk) is made for it when
# out of date. Fails on the first check that fails, and shows what differs or is missing.
#
#   scripts/lint.sh
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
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
program=$(reference_program)
if ! documents=$(python3 scripts/docs.py --program "$program" "$root" 2>&1); then
    echo "$documents" >&2
    echo "lint: the documents differ from their sources (scripts/docs.py --write makes the lists)" >&2
    exit 1
fi
echo "${#sources[@]} C++ sources as clang-format writes them, ${#scripts[@]} shell scripts" \
    "without a warning of shellcheck"
echo "$documents"
