#!/usr/bin/env bash
# How long the program takes to show its window on each X11 desktop (and the Xwayland of each
# nested Wayland session) of the desktops' tests: from the start to the moment the server shows
# the client area whole (window-watch), in interleaved runs of each PROGRAM, medians in ms. The
# desktops must be installed (make test-desktops installs them).
#
#   bench/window-start.sh WINDOW_WATCH ROUNDS "DESKTOP..." PROGRAM...
#
# e.g. bench/window-start.sh build/desktops/bin/window-watch 9 "openbox kwin" build/bin/orvalis
set -euo pipefail
watch=$(realpath "$1") rounds=$2 desktops=$3
shift 3
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/common.sh
source "$here/common.sh"

# One desktop per subshell, so that each gets its own server and its clean-up.
measure_desktop() {  # DESKTOP
    # shellcheck source=SCRIPTDIR/../tests/e2e/xsession.sh
    source "$here/../tests/e2e/xsession.sh"
    # shellcheck source=SCRIPTDIR/../tests/desktops/session.sh
    source "$here/../tests/desktops/session.sh"
    start_desktop "$1"
    local round i line started shown
    for ((round = 0; round < rounds; round++)); do
        for i in "${!programs[@]}"; do
            rm -f "$work/watch"
            mkfifo "$work/watch"
            "$watch" Orvalis 10 >"$work/watch" &
            local watcher=$!
            exec 4<"$work/watch"
            { read -r line <&4 && [ "$line" = ready ]; } || fail "window-watch did not start"
            started=${EPOCHREALTIME//[.,]/}
            start_program "${programs[$i]}"
            read -r line <&4 || fail "window-watch saw no window from ${programs[$i]}"
            shown=${EPOCHREALTIME//[.,]/}
            exec 4<&-
            kill "$watcher" 2>/dev/null || true
            wait "$watcher" 2>/dev/null || true
            echo "$i $(((shown - started) / 1000))" >>"$work/times"
            kill "$program_pid"
            wait "$program_pid" 2>/dev/null || true
        done
    done
    for i in "${!programs[@]}"; do
        printf '%s\t%s\t%s\n' "$1" "${programs[$i]}" "$(awk -v i="$i" '$1 == i {print $2}' "$work/times" | median)"
    done
}

printf 'desktop\tprogram\tmedian ms to the window\n'
for desktop in $desktops; do
    (measure_desktop "$desktop")
done
