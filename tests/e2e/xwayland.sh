#!/bin/bash
# A Wayland session that has Xwayland: the program must go through X11 there, where a blank
# caption stays blank and the window takes the place it asks for. Runs the program on Weston with
# Xwayland and checks it spoke no Wayland itself, that the compositor centred the main window and
# shows the digest box without a title, and that the box holds the right digest.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
# shellcheck source=SCRIPTDIR/weston.sh
source "$(dirname "$0")/weston.sh"
start_weston --xwayland
head -c 100000 /dev/urandom >"$work/some file.bin"
md5=$(openssl dgst -md5 -r "$work/some file.bin" | cut -d' ' -f1 | tr a-f A-F)

export WAYLAND_DEBUG=client
start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no window titled Orvalis on Xwayland: $(cat "$work/program.log")"
view=$(wait_weston_view Orvalis) || fail "Weston shows no window titled Orvalis"
grep -q 'wl_display' "$work/program.log" &&
    fail "the program spoke Wayland itself: $(head -n 5 "$work/program.log")"
echo "main window $main on Xwayland $DISPLAY; no Wayland requests of its own"

# Weston places an X11 window where it was created and takes no later move, so the program
# centres it before it knows the frame; the frame, which the window manager adds on every side,
# may then shift it by at most half its own thickness.
read -r x1 y1 x2 y2 <<<"$view"
read -r width height _ < <(client_area "$main")
dx=$(((x1 + x2) - 1024)) dy=$(((y1 + y2) - 768))  # twice the offset from the screen's centre
slack_x=$((x2 - x1 - width)) slack_y=$((y2 - y1 - height))
echo "Weston's view of the main window: $x1,$y1 to $x2,$y2 around a ${width}x$height client area"
{ [ "${dx#-}" -le "$slack_x" ] && [ "${dy#-}" -le "$slack_y" ]; } ||
    fail "not centred: the view's centre is off the screen's by $((dx / 2)),$((dy / 2))"
echo "centred within half the frame: off by $((dx / 2)),$((dy / 2))"

# Keys go to the window Weston gives the keyboard: Enter on the main window opens the file
# dialog, the path typed there and Enter bring up the digest box, and Ctrl+C there copies it.
has_focus() {  # WINDOW
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
retry 10 has_focus "$main" || fail "Weston gave the main window no keyboard focus"
host xdotool key --clearmodifiers Return
dialog=$(wait_window '^Open$') || fail "Enter opened no file dialog"
retry 10 has_focus "$dialog" || fail "Weston gave the file dialog no keyboard focus"
host xdotool type --delay 20 "$work/some file.bin"
host xdotool key --clearmodifiers Return
box=$(wait_box "$main") || fail "no box of the main window appeared"
props=$(xprop -id "$box" WM_NAME _NET_WM_NAME) || fail "the box $box went before its title was read"
{ grep -Eq '^WM_NAME\(STRING\) = ("")?$' <<<"$props" &&
    grep -Eq '^_NET_WM_NAME\(UTF8_STRING\) = ("")?$' <<<"$props"; } ||
    fail "the box has a title: $props"
wait_weston_view '' >/dev/null || fail "Weston shows the box with a title: $(weston-debug scene-graph | grep 'top-level')"
echo "digest box $box: no title on X11, none in Weston's frame"

retry 10 has_focus "$box" || fail "Weston gave the box no keyboard focus"
copied=$(copied_by host xdotool key --clearmodifiers ctrl+c)
[ "$copied" = "$md5" ] || fail "the box says '$copied', openssl '$md5'"
echo "the box holds $copied, as openssl says"
kill -0 "$program_pid" || fail "the program ended: $(cat "$work/program.log")"
