#!/usr/bin/env bash
# How soon the program's window is painted, against a bare Qt window (one label) built with the
# same flags: interleaved runs on a private X server with openbox, the first painted frame seen
# from outside (first-frame), medians in ms and their ratio; and the peak memory of each once it
# has been idle for half a second. Then how soon the first digest shows: the program started,
# SHA-256 chosen and a 1 MB file typed into the file dialog the moment the window is there,
# timed from the dialog's going (first-frame --box) to the painted digest box, and from the
# start to the box (which holds xdotool's own time as well).
# With EARLIER_BUILD, that build's program (an earlier version, say) runs in turn with the
# others, so that both are measured under the same load.
#
#   bench/start-time.sh [BUILD_DIR] [ROUNDS] [EARLIER_BUILD]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
rounds=${2:-15}
earlier=${3:+$(realpath "$3")}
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
if [ -n "$earlier" ]; then
    names+=(earlier)
    commands+=("$earlier/bin/orvalis")
    titles+=(Orvalis)
fi
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

for ((round = 0; round < rounds; round++)); do
    for i in "${!names[@]}"; do
        read -r ms kib < <("$build/bin/first-frame" "${titles[$i]}" 500 "${commands[$i]}") ||
            fail "${names[$i]} showed no painted window"
        echo "${names[$i]} $ms $kib" >>"$work/runs"
    done
done

head -c 1000000 /dev/urandom >"$work/input"
for ((round = 0; round < rounds; round++)); do
    for i in "${!names[@]}"; do
        [ "${names[$i]}" = bare ] && continue
        started=${EPOCHREALTIME//[.,]/}
        start_program "${commands[$i]}"
        main=$(wait_window '^Orvalis$') || fail "${names[$i]} showed no window"
        retry 10 is_active "$main" || fail "${names[$i]}'s window never got the keyboard focus"
        # Watched from outside from before the dialog opens, every half millisecond: xdotool
        # takes tens of milliseconds to come back from a key it sent.
        "$build/bin/first-frame" --box "$program_pid" Open >"$work/box" &
        watcher=$!
        # SHA-256 is two items on from MD5, the one selected at start.
        choose_file "$main" "$work/input" Down Down Return
        wait "$watcher" || fail "${names[$i]} showed no digest box"
        read -r chosen shown <"$work/box"
        echo "${names[$i]} $(((shown - chosen) / 100)) $(((shown - started) / 1000))" >>"$work/digests"
        kill "$program_pid"
        wait "$program_pid" 2>/dev/null || true
    done
done

column_median() {  # FILE NAME COLUMN
    awk -v name="$2" -v column="$3" '$1 == name {print $column}' "$1" | median
}
bare=$(column_median "$work/runs" bare 2) ours=$(column_median "$work/runs" orvalis 2)
printf 'first painted frame, median of %d runs: bare Qt window %s ms, Orvalis %s ms, ratio %s\n' \
    "$rounds" "$bare" "$ours" "$(ratio "$ours" "$bare")"
if [ -n "$earlier" ]; then
    before=$(column_median "$work/runs" earlier 2)
    printf 'first painted frame, earlier build %s ms, ratio %s to the bare window\n' \
        "$before" "$(ratio "$before" "$bare")"
fi
printf 'peak memory when idle, median: bare Qt window %s KiB, Orvalis %s KiB%s\n' \
    "$(column_median "$work/runs" bare 3)" "$(column_median "$work/runs" orvalis 3)" \
    "${earlier:+, earlier build $(column_median "$work/runs" earlier 3) KiB}"
for name in orvalis ${earlier:+earlier}; do
    printf 'first SHA-256 digest of 1 MB, median of %d runs, %s: %s ms from the dialog gone to the box, %s ms from the start\n' \
        "$rounds" "$name" "$(column_median "$work/digests" "$name" 2 | awk '{print $1 / 10}')" \
        "$(column_median "$work/digests" "$name" 3)"
done
