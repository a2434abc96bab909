#!/usr/bin/env bash
# Builds varnosk and redraws doc/records.png from its records (scripts/records_plot.py).
set -euo pipefail
# shellcheck source=scripts/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$root/scripts/setup.sh" accuracy

cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/release" -j "$jobs" --target varnosk >/dev/null

# Debian's interpreter, the one that sees the Debian packages.
/usr/bin/python3 "$root/scripts/records_plot.py" --program "$root/build/release/varnosk" \
    --output "$root/doc/records.png" "$@"
