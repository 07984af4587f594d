#!/bin/bash
# Qt's own command-line options do not reach the toolkit: `orvalis -reverse` shows the same,
# unmirrored window as `orvalis`, pixel for pixel.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
start_x_session

# Starts the program with ARGUMENTs and waits until its main window is active and drawn.
# Gone again when the next one starts, so that its window is the only one of that title.
start_with() {  # ARGUMENT...
    if [ -n "${program_pid:-}" ]; then
        kill "$program_pid"
        wait "$program_pid" || true
    fi
    start_program "$program" "$@"
    main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis ($*)"
    retry 10 is_active "$main" || fail "the window never got the keyboard focus ($*)"
}
# True once the window looks as the picture FILE, pixel for pixel.
looks_as() {  # FILE
    shot "$main" "$work/now.png" && [ "$(pixels_differing "$1" "$work/now.png")" = 0 ]
}

start_with
settled "$main" "$work/plain.png" || fail "the window does not come to rest"
# A mirrored window never comes to look as the plain one; one still drawing does, at rest.
start_with -reverse
retry 10 looks_as "$work/plain.png" || {
    cp "$work/plain.png" "${TMPDIR:-/tmp}/"
    cp "$work/now.png" "${TMPDIR:-/tmp}/reverse.png"
    fail "with -reverse $(pixels_differing "$work/plain.png" "$work/now.png") pixels differ" \
        "(pictures kept in ${TMPDIR:-/tmp})"
}
echo "with -reverse the window is the same, pixel for pixel"
