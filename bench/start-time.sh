#!/usr/bin/env bash
# How soon the program's window is painted, against a bare Qt window (one label) built with the
# same flags: interleaved runs on a private X server with openbox, the first painted frame seen
# from outside (first-frame), medians in ms and their ratio; and the peak memory of each once it
# has been idle for half a second.
#
#   bench/start-time.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
rounds=${2:-15}
# shellcheck source=SCRIPTDIR/common.sh
source "$here/common.sh"
# shellcheck source=SCRIPTDIR/../tests/e2e/xsession.sh
source "$here/../tests/e2e/xsession.sh"
start_x_session
cd "$work"
unset QT_QPA_PLATFORM
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

names=(bare orvalis)
commands=("$build/bin/bare-window" "$build/bin/orvalis")
titles=(Bare Orvalis)
for ((round = 0; round < rounds; round++)); do
    for i in "${!names[@]}"; do
        read -r ms kib < <("$build/bin/first-frame" "${titles[$i]}" 500 "${commands[$i]}") ||
            fail "${names[$i]} showed no painted window"
        echo "${names[$i]} $ms $kib" >>"$work/runs"
    done
done

column_median() {  # NAME COLUMN
    awk -v name="$1" -v column="$2" '$1 == name {print $column}' "$work/runs" | median
}
bare=$(column_median bare 2) ours=$(column_median orvalis 2)
printf 'first painted frame, median of %d runs: bare Qt window %s ms, Orvalis %s ms, ratio %s\n' \
    "$rounds" "$bare" "$ours" "$(awk -v a="$ours" -v b="$bare" 'BEGIN {printf "%.2f", a / b}')"
printf 'peak memory when idle, median: bare Qt window %s KiB, Orvalis %s KiB\n' \
    "$(column_median bare 3)" "$(column_median orvalis 3)"
