#!/usr/bin/env bash
# Starts the program on a private X server with a window manager, finds its window by title,
# checks the window's size and place, closes it with Alt+F4 as a person would, and expects
# exit code 0.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
start_x_session
start_program "$program"

window=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"

# Reads the window's client area and frame into globals; true once the frame is centred.
frame_centred() {
    read -r width height left top fl fr ft fb < <(window_frame "$window") || return 1
    outer_left=$((left - fl)) outer_top=$((top - ft))
    outer_width=$((width + fl + fr)) outer_height=$((height + ft + fb))
    want_left=$(((1024 - outer_width) / 2)) want_top=$(((768 - outer_height) / 2))
    [ "$outer_left,$outer_top" = "$want_left,$want_top" ]
}

# The window manager frames and places the window a moment after it appears.
retry 10 frame_centred || true
[ -n "$fb" ] || fail "the window manager set no frame extents"
[ "$width x $height" = "321 x 130" ] || fail "client area is $width x $height, not 321 x 130"
echo "client area 321 x 130 at $left,$top"
[ "$outer_left,$outer_top" = "$want_left,$want_top" ] ||
    fail "frame at $outer_left,$outer_top, centred would be $want_left,$want_top"
echo "frame ${outer_width}x${outer_height} centred at $outer_left,$outer_top"

# No maximising and no resizing offered by the window manager.
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
! grep -q MAXIMIZE <<<"$actions" || fail "the window can be maximised: $actions"
! grep -q RESIZE <<<"$actions" || fail "the window can be resized: $actions"
grep -q MINIMIZE <<<"$actions" || fail "the window cannot be minimised: $actions"

close_and_expect_exit_0 "$window"
echo "closed with Alt+F4, exit code 0"
