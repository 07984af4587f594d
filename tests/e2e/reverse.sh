#!/bin/bash
# Qt's own command-line options do not reach the toolkit: `orvalis -reverse` shows the same,
# unmirrored window as `orvalis`, pixel for pixel.
program=$1
source "$(dirname "$0")/xsession.sh"
start_x_session

picture() {  # FILE ARGUMENT...: the main window of the program started with ARGUMENTs
    unset QT_QPA_PLATFORM
    "$program" "${@:2}" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
    local main
    main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis (${*:2})"
    sleep 1
    import -window "$main" "$1"
    # Gone before the next one starts, so that its window is the only one of that title.
    kill "$program_pid"
    wait "$program_pid" || true
}
picture "$work/plain.png"
picture "$work/reverse.png" -reverse
differing=$(compare -metric AE "$work/plain.png" "$work/reverse.png" null: 2>&1) || true
[ "$differing" = 0 ] || {
    cp "$work/plain.png" "$work/reverse.png" "${TMPDIR:-/tmp}/"
    fail "with -reverse $differing pixels differ (pictures kept in ${TMPDIR:-/tmp})"
}
echo "with -reverse the window is the same, pixel for pixel"
