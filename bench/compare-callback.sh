#!/usr/bin/env bash
# The window's progress callback against no callback at all: for every row, digest-bench runs
# the engine over one cached file both ways, alternating, several rounds, and prints the median
# of each and the throughput ratio window/none (1.0 means the callback costs nothing).
# Usage: bench/compare-callback.sh [BUILD_DIR]   (ROUNDS, MIB, ROWS)
set -euo pipefail
source "$(dirname "$0")/common.sh"

build=${1:-build}
bench=$build/bin/digest-bench
rounds=${ROUNDS:-5}
mib=${MIB:-1024}
rows=${ROWS:-"0 1 2 3 4 5 6 7"}

[[ -x $bench ]] || { echo "no $bench: build it first" >&2; exit 1; }
usage=$("$bench" --help 2>&1 || true)
[[ $usage == *window* ]] || { echo "$bench has no window mode" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/orvalis-callback.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c "${mib}M" /dev/urandom >"$work/file"
cat "$work/file" >/dev/null   # in the page cache from now on

# The tool's own SECONDS column: the computation alone, without the window's start-up.
seconds() { "$bench" --callback "$1" "$2" "$work/file" 2>/dev/null | awk '{ print $3 }'; }

printf '%-7s %10s %10s %8s   (%d MiB, %d rounds)\n' row none window ratio "$mib" "$rounds"
for row in $rows; do
    : >"$work/none"; : >"$work/window"
    for _ in $(seq "$rounds"); do
        seconds none "$row" >>"$work/none"
        seconds window "$row" >>"$work/window"
    done
    none=$(median <"$work/none"); window=$(median <"$work/window")
    printf '%-7s %10.3f %10.3f %8.3f\n' "${row_names[$row]}" "$none" "$window" \
        "$(awk -v n="$none" -v w="$window" 'BEGIN { print n / w }')"
done
