#!/usr/bin/env bash
# The program natively on one Wayland compositor (session.sh), with no X server to reach: the
# window appears, computes a digest through the file dialog, the box's Ctrl+C copies it to the
# Wayland clipboard, and Alt+F4 ends the program with exit code 0. Where windows go and what a
# blank caption shows are the compositor's here. A screenshot of the box goes to SHOTS.
program=$1 desktop=$2 shots=$3
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/../e2e/xsession.sh
source "$here/../e2e/xsession.sh"
# shellcheck source=SCRIPTDIR/session.sh
source "$here/session.sh"
mkdir -p "$shots"
start_desktop "$desktop"
unset DISPLAY XAUTHORITY
head -c 100000 /dev/urandom >"$work/some file.bin"
md5=$(openssl dgst -md5 -r "$work/some file.bin" | cut -d' ' -f1 | tr a-f A-F)

# What the program asked of the compositor so far, one line per request.
requests() {
    grep -o -- '-> [a-z_]*@[0-9]*\.[a-z_]*(.*)' "$work/program.log" | sed 's/@[0-9]*//' || true
}
requested() {  # PATTERN COUNT
    [ "$(requests | grep -c -- "$1")" -ge "$2" ]
}
# The Wayland clipboard's text (the program's own protocol log is not wl-paste's).
clipboard() {
    env -u WAYLAND_DEBUG timeout 5 wl-paste --no-newline 2>&1
}
# Ctrl+C on the box, then whether the clipboard holds TEXT. On a busy machine the first key can
# reach the box before it reads keys, so a retry presses it again; copying twice is harmless.
copies() {  # TEXT
    on_host xdotool key --clearmodifiers ctrl+c
    local _
    for _ in 1 2 3 4 5; do
        [ "$(clipboard)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

export WAYLAND_DEBUG=client
start_program "$program"
retry 5 requested 'xdg_toplevel.set_title("Orvalis")' 1 ||
    fail "no window titled Orvalis within 5 s: $(tail -n 5 "$work/program.log")"
grep -q 'wl_display' "$work/program.log" || fail "the program did not speak Wayland"
retry 10 has_keyboard Orvalis || fail "$desktop gave the window no keyboard: '$(keyboard_window)' has it"
echo "$desktop: natively on Wayland, the window titled Orvalis has the keyboard"

on_host xdotool key --clearmodifiers Return
retry 10 requested 'xdg_toplevel.set_title("Open")' 1 || fail "Enter opened no file dialog"
retry 10 has_keyboard Open || fail "$desktop gave the file dialog no keyboard"
on_host xdotool type --delay 20 "$work/some file.bin"
on_host xdotool key --clearmodifiers Return
retry 30 requested 'xdg_toplevel.set_title' 3 || fail "no box after choosing the file"
box_title=$(requests | grep 'xdg_toplevel.set_title' | sed -n 3p)
box_name=${box_title#*set_title(\"} box_name=${box_name%\")}
retry 10 has_keyboard "$box_name" || fail "$desktop gave the box no keyboard: '$(keyboard_window)' has it;" \
    "$(grep -E 'set_title|get_toplevel|wl_keyboard@[0-9]+\.(enter|leave)|xdg_toplevel@[0-9]+\.destroy' "$work/program.log" | tail -n 12)"
retry 20 copies "$md5" || fail "the box copied '$(clipboard)', openssl says '$md5'"
on_host import -window root "$shots/box.png"
echo "$desktop: the box ($box_title) copies $md5, as openssl says"

on_host xdotool key --clearmodifiers Return
retry 10 has_keyboard Orvalis || fail "the main window did not get the keyboard back"
on_host xdotool key --clearmodifiers alt+F4
expect_exit_0
echo "$desktop: closed with Alt+F4, exit code 0"
