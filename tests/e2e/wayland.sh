#!/bin/bash
# A Wayland session with no X server at all: the program runs on the compositor directly. Runs
# it on Weston without Xwayland, reads what it asks of the compositor (WAYLAND_DEBUG=client),
# then computes a digest through the file dialog and the box, and reads the box's text from the
# Wayland clipboard. Here the compositor, not the program, decides where windows go, and Qt
# gives a box with a blank caption the program's name as its title; the test records both.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
# shellcheck source=SCRIPTDIR/weston.sh
source "$(dirname "$0")/weston.sh"
# shellcheck disable=SC2119  # no --xwayland: Weston with no X server at all
start_weston
head -c 100000 /dev/urandom >"$work/some file.bin"
md5=$(openssl dgst -md5 -r "$work/some file.bin" | cut -d' ' -f1 | tr a-f A-F)

# What the program asked of the compositor so far, one line per request.
requests() {
    grep -o -- '-> [a-z_]*@[0-9]*\.[a-z_]*(.*)' "$work/program.log" | sed 's/@[0-9]*//' || true
}
wait_request() {  # PATTERN [COUNT]: until COUNT (default 1) requests match
    local _
    for _ in $(seq 200); do
        [ "$(requests | grep -c -- "$1")" -ge "${2:-1}" ] && return 0
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(tail -n 20 "$work/program.log")"
        sleep 0.1
    done
    return 1
}


export WAYLAND_DEBUG=client
start_program "$program"
wait_request 'xdg_toplevel.set_title("Orvalis")' ||
    fail "no window titled Orvalis asked for: $(requests | grep xdg_toplevel)"
# The window's requests come in one burst, the desktop entry's name after the title.
wait_request 'xdg_toplevel.set_app_id' ||
    fail "the window names no desktop entry: $(requests | grep xdg_toplevel)"
requests | grep -q 'xdg_toplevel.set_app_id("orvalis")' ||
    fail "the window is not the desktop entry's: $(requests | grep xdg_toplevel)"
{ requests | grep -q 'xdg_toplevel.set_min_size(321, 130)' &&
    requests | grep -q 'xdg_toplevel.set_max_size(321, 130)'; } ||
    fail "the window is not fixed at 321 x 130: $(requests | grep xdg_toplevel)"
wait_weston_view Orvalis >/dev/null || fail "Weston shows no window titled Orvalis"
echo "natively on Wayland: $(requests | grep -E 'set_(title|app_id|min_size|max_size)' | tr '\n' ' ')"
echo "Weston placed it at $(weston_view Orvalis)"

# MD5, the item selected at start, over a file typed into the file dialog; each key goes once
# the window it is meant for has the keyboard.
retry 10 has_keyboard Orvalis || fail "Weston gave the window no keyboard: '$(keyboard_window)' has it"
host xdotool key --clearmodifiers Return
wait_request 'xdg_toplevel.set_title("Open")' || fail "Enter opened no file dialog"
retry 10 has_keyboard Open || fail "Weston gave the file dialog no keyboard: '$(keyboard_window)' has it"
host xdotool type --delay 20 "$work/some file.bin"
host xdotool key --clearmodifiers Return
# The box asks for no title; Qt's Wayland plugin sends the program's name instead.
wait_request 'xdg_toplevel.set_title' 3 || fail "no box after choosing the file"
box_title=$(requests | grep 'xdg_toplevel.set_title' | sed -n 3p)
echo "the digest box: $box_title"

box_name=${box_title#*set_title(\"} box_name=${box_name%\")}
retry 10 has_keyboard "$box_name" || fail "Weston gave the box no keyboard: '$(keyboard_window)' has it"
host xdotool key --clearmodifiers ctrl+c
copied=
for _ in $(seq 50); do
    copied=$(timeout 5 wl-paste --no-newline 2>/dev/null) || true
    [ "$copied" = "$md5" ] && break
    sleep 0.2
done
[ "$copied" = "$md5" ] || fail "the box says '$copied', openssl '$md5'"
echo "the box holds $copied, as openssl says"
kill -0 "$program_pid" || fail "the program ended: $(tail -n 20 "$work/program.log")"
