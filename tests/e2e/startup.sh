#!/bin/bash
# Starts the program on a private X server with a window manager, finds its window by title,
# checks the window's size and place, closes it with Alt+F4 as a person would, and expects
# exit code 0.
set -u
program=$1
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A display number of the server's own choosing, so parallel runs cannot collide.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

# The window manager with its stock settings, not the user's.
export HOME="$work" XDG_CONFIG_HOME="$work/config"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"

unset QT_QPA_PLATFORM
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Orvalis$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no visible window titled Orvalis"
sleep 0.5  # let the window manager frame and place it

info=$(xwininfo -id "$window")
width=$(awk '/^  Width:/ {print $2}' <<<"$info")
height=$(awk '/^  Height:/ {print $2}' <<<"$info")
left=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
top=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
[ "$width x $height" = "321 x 130" ] || fail "client area is $width x $height, not 321 x 130"
echo "client area 321 x 130 at $left,$top"

# The outer frame is centred on the 1024 x 768 screen.
read -r fl fr ft fb < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
outer_left=$((left - fl)) outer_top=$((top - ft))
outer_width=$((width + fl + fr)) outer_height=$((height + ft + fb))
want_left=$(((1024 - outer_width) / 2)) want_top=$(((768 - outer_height) / 2))
[ "$outer_left,$outer_top" = "$want_left,$want_top" ] ||
    fail "frame at $outer_left,$outer_top, centred would be $want_left,$want_top"
echo "frame ${outer_width}x${outer_height} centred at $outer_left,$outer_top"

# No maximising and no resizing offered by the window manager.
actions=$(xprop -id "$window" _NET_WM_ALLOWED_ACTIONS)
grep -q MAXIMIZE <<<"$actions" && fail "the window can be maximised: $actions"
grep -q RESIZE <<<"$actions" && fail "the window can be resized: $actions"
grep -q MINIMIZE <<<"$actions" || fail "the window cannot be minimised: $actions"

xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "still running 10 s after Alt+F4"
wait "$program_pid"
status=$?
[ "$status" -eq 0 ] || fail "exit code $status; output: $(cat "$work/program.log")"
echo "closed with Alt+F4, exit code 0"
