#!/bin/bash
# A Wayland session with no X server at all: the program runs on the compositor directly. Runs
# it on Weston without Xwayland, reads what it asks of the compositor (WAYLAND_DEBUG=client),
# then computes a digest through the file dialog and the box, and reads the box's text from the
# Wayland clipboard. Here the compositor, not the program, decides where windows go, and Qt
# gives a box with a blank caption the program's name as its title; the test records both.
# Weston draws no frames, so the fixed window draws its own: the test drags, double-clicks and
# presses its title bar and checks that nothing maximises it, and that its close button asks
# whether to cancel a computation as any close does. The file dialog wears the same frame.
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


# Ctrl+C on the box that has the keyboard, then whether the Wayland clipboard comes to hold
# TEXT within 10 s; what it held last is left in `copied`.
box_copies() {  # TEXT
    host xdotool key --clearmodifiers ctrl+c
    local _
    for _ in $(seq 50); do
        copied=$(timeout 5 wl-paste --no-newline 2>/dev/null) || true
        [ "$copied" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

export WAYLAND_DEBUG=client
# The file dialog opens in the program's working folder, where the test types the file's name
# alone: a typed slash empties the dialog's list of completions, a popup that takes the
# keyboard, until the next folder is read, and a key the compositor sends before it learns that
# the popup is gone reaches no window (seen on mutter, tests/desktops/wayland.sh).
cd "$work"
start_program "$program"
wait_request 'xdg_toplevel.set_title("Orvalis")' ||
    fail "no window titled Orvalis asked for: $(requests | grep xdg_toplevel)"
# The window's requests come in one burst, the desktop entry's name after the title.
wait_request 'xdg_toplevel.set_app_id' ||
    fail "the window names no desktop entry: $(requests | grep xdg_toplevel)"
requests | grep -q 'xdg_toplevel.set_app_id("orvalis")' ||
    fail "the window is not the desktop entry's: $(requests | grep xdg_toplevel)"
wait_weston_view Orvalis >/dev/null || fail "Weston shows no window titled Orvalis"
echo "natively on Wayland: $(requests | grep -E 'set_(title|app_id|min_size|max_size)' | tr '\n' ' ')"
echo "Weston placed it at $(weston_view Orvalis)"

# Weston draws no frames: the program draws the window's own, a title bar and a thin border
# around the 321 x 130 client area, and the window is fixed at that whole size. Qt's frame
# would lie outside the size the window asks for, and offer maximise.
view_size() {  # TITLE: "width height" of the compositor's view
    local x1 y1 x2 y2
    read -r x1 y1 x2 y2 < <(weston_view "$1") && echo "$((x2 - x1)) $((y2 - y1))"
}
min_size=$(requests | sed -n 's/.*xdg_toplevel\.set_min_size(\([0-9]*\), \([0-9]*\))/\1 \2/p' | tail -n 1)
max_size=$(requests | sed -n 's/.*xdg_toplevel\.set_max_size(\([0-9]*\), \([0-9]*\))/\1 \2/p' | tail -n 1)
{ [ -n "$min_size" ] && [ "$min_size" = "$max_size" ]; } ||
    fail "the window is not of a fixed size: $(requests | grep -E 'set_m(in|ax)_size')"
[ "$(view_size Orvalis)" = "$min_size" ] ||
    fail "Weston shows $(view_size Orvalis), the window asks for $min_size: a frame outside it"
read -r width height <<<"$min_size"
border=$(((width - 321) / 2)) top=$((height - 130 - (width - 321) / 2))
{ [ $((width - 321)) -eq $((2 * border)) ] && [ "$border" -ge 1 ] && [ "$border" -le 3 ] &&
    [ "$top" -ge $((border + 16)) ] && [ "$top" -le 80 ]; } ||
    fail "the window is $width x $height: no 321 x 130 client area in a thin frame with a title bar"
bar=$((top - border))
echo "the frame: a $bar pixel title bar, $border pixel border; the window $width x $height"

# The colour Weston shows in the title bar of the window titled TITLE, a quarter of its width in
# from the left and 3 pixels down: between the icon and the title, and of the bar on any bar.
bar_colour() {  # TITLE
    local x1 y1 x2 _
    read -r x1 y1 x2 _ < <(weston_view "$1") || return 1
    host import -window root "$work/screen.png" 2>"$work/import.log" || return 1
    convert "$work/screen.png" -format "%[pixel:p{$((x1 + (x2 - x1) / 4)),$((y1 + 3))}]" info:
}
# The same, once Weston has faded the window in: what two pictures in a row show alike.
settled_bar_colour() {  # TITLE
    local first second
    first=$(bar_colour "$1") && second=$(bar_colour "$1") &&
        [ "$first" = "$second" ] && echo "$second"
}
# Whether the settled bar of the window titled TITLE shows COLOUR, give or take the last steps
# of a fade, which two pictures in a row can show alike.
same_bar_colour() {  # TITLE COLOUR
    local shown channel
    shown=$(settled_bar_colour "$1") || return 1
    local -a these others
    IFS=, read -r -a these <<<"$(tr -dc '0-9,' <<<"$shown")"
    IFS=, read -r -a others <<<"$(tr -dc '0-9,' <<<"$2")"
    [ "${#these[@]}" = 3 ] && [ "${#others[@]}" = 3 ] || return 1
    for channel in 0 1 2; do
        [ $((these[channel] - others[channel])) -le 4 ] && [ $((others[channel] - these[channel])) -le 4 ] || return 1
    done
}

# MD5, the item selected at start, over a file typed into the file dialog; each key goes once
# the window it is meant for has the keyboard.
retry 10 has_keyboard Orvalis || fail "Weston gave the window no keyboard: '$(keyboard_window)' has it"
main_bar=$(retry 10 settled_bar_colour Orvalis) ||
    fail "no settled picture of the window: $(cat "$work/import.log")"
host xdotool key --clearmodifiers Return
wait_request 'xdg_toplevel.set_title("Open")' || fail "Enter opened no file dialog"
retry 10 has_keyboard Open || fail "Weston gave the file dialog no keyboard: '$(keyboard_window)' has it"

# Qt's file dialog wears the frame the other windows wear, not Qt's own, a plain grey one with a
# maximise button: its bar has the main window's colours (both have the keyboard when pictured).
retry 10 same_bar_colour Open "$main_bar" ||
    fail "the file dialog's title bar shows $(bar_colour Open), the main window's $main_bar"
echo "the file dialog wears the main window's frame: $main_bar at the bar's left"
host xdotool type --delay 20 "some file.bin"
host xdotool key --clearmodifiers Return
# The box asks for no title; Qt's Wayland plugin sends the program's name instead.
wait_request 'xdg_toplevel.set_title' 3 || fail "no box after choosing the file"
box_title=$(requests | grep 'xdg_toplevel.set_title' | sed -n 3p)
echo "the digest box: $box_title"

box_name=${box_title#*set_title(\"} box_name=${box_name%\")}
retry 10 has_keyboard "$box_name" || fail "Weston gave the box no keyboard: '$(keyboard_window)' has it"
box_copies "$md5" || fail "the box says '$copied', openssl '$md5'"
echo "the box holds $copied, as openssl says"
kill -0 "$program_pid" || fail "the program ended: $(tail -n 20 "$work/program.log")"

# The frame's title bar: a drag moves the window; a double click and a click on the bar's
# second button from the right (where a frame puts maximise) maximise nothing; that button is
# minimise. wl-paste took the keyboard for a moment: the box must have it back for its Enter.
retry 10 has_keyboard "$box_name" || fail "the box did not get the keyboard back"
host xdotool key --clearmodifiers Return
retry 10 has_keyboard Orvalis || fail "the main window did not get the keyboard back: $(grep -E "wl_keyboard@[0-9]+\.(enter|leave)|xdg_toplevel@[0-9]+\.destroy|get_toplevel" "$work/program.log" | tail -n 8)"
read -r x1 y1 _ < <(weston_view Orvalis)
point_in_view Orvalis 60 $((top / 2)) || fail "the pointer never reached the title bar"
host xdotool mousedown 1 sleep 0.2 mousemove_relative 40 30 sleep 0.2 mousemove_relative 60 30 \
    sleep 0.2 mouseup 1
moved() {  # X Y: whether Weston shows the window's top-left there
    local x y _
    read -r x y _ < <(weston_view Orvalis) && [ "$x $y" = "$1 $2" ]
}
retry 5 moved $((x1 + 100)) $((y1 + 60)) ||
    fail "a drag by 100 60 on the title bar moved the window from $x1 $y1 to $(weston_view Orvalis)"
echo "a drag on the bar moved the window by 100 60 to $(weston_view Orvalis)"

read -r x1 y1 _ < <(weston_view Orvalis)
point_in_view Orvalis $((width / 2)) $((top / 2)) || fail "the pointer never reached the title bar"
host xdotool click --repeat 2 --delay 100 1
# The program takes its input in order: whatever the double click asks of the compositor comes
# before what the next click asks, so the minimise button's request ends the wait for it.
point_in_view Orvalis $((width - border - bar * 3 / 2)) $((top / 2)) ||
    fail "the pointer never reached the title bar's buttons"
{ [ "$(view_size Orvalis)" = "$min_size" ] && moved "$x1" "$y1"; } ||
    fail "a double click on the title bar changed the window: $(weston_view Orvalis)"
host xdotool click 1
wait_request 'xdg_toplevel.set_minimized()' ||
    fail "the second button from the right did not minimise: $(requests | grep xdg_toplevel)"
requests | grep -q 'set_maximized' &&
    fail "a double click on the title bar, or its second button from the right, asked to maximise"
# Wayland never tells a program that its window is no longer minimised: brought back (Weston's
# window switcher, Super+Tab), the window must minimise again.
kill -0 "$program_pid" || fail "the program ended on minimise: $(tail -n 20 "$work/program.log")"
host xdotool keydown super key Tab sleep 0.3 keyup super
wait_weston_view Orvalis >/dev/null || fail "Super+Tab did not bring the minimised window back"
point_in_view Orvalis $((width - border - bar * 3 / 2)) $((top / 2)) ||
    fail "the pointer never reached the title bar's buttons again"
host xdotool click 1
wait_request 'xdg_toplevel.set_minimized()' 2 || fail "once brought back, the window did not minimise again"
echo "a double click on the bar maximises nothing; its second button minimises, and again"

# The close button, at the bar's right end, closes as the compositor's close does: during a
# computation it asks whether to cancel it (MD2 over a sparse 4 GiB file: minutes of work), and
# Yes cancels; with the program idle it ends it with exit code 0.
kill -0 "$program_pid" || fail "the program ended: $(tail -n 20 "$work/program.log")"
kill "$program_pid"
wait "$program_pid" || true
truncate -s 4G "$work/long.bin"
start_program "$program"
wait_request 'xdg_toplevel.set_title("Orvalis")' || fail "no window titled Orvalis the second time"
wait_weston_view Orvalis >/dev/null || fail "Weston shows no window titled Orvalis the second time"
retry 10 has_keyboard Orvalis || fail "Weston gave the window no keyboard the second time"
host xdotool key --clearmodifiers Left Left Return
wait_request 'xdg_toplevel.set_title("Open")' || fail "Enter opened no file dialog the second time"
retry 10 has_keyboard Open || fail "Weston gave the file dialog no keyboard the second time"
host xdotool type --delay 20 "long.bin"
host xdotool key --clearmodifiers Return
retry 20 reading "$work/long.bin" || fail "the computation did not start reading the file"
point_in_view Orvalis $((width - border - bar / 2)) $((top / 2)) ||
    fail "the pointer never reached the close button"
host xdotool click 1
wait_request 'xdg_toplevel.set_title("Question")' ||
    fail "the close button during the computation put no question: $(requests | grep set_title)"
retry 10 has_keyboard Question || fail "Weston gave the question no keyboard: '$(keyboard_window)' has it"
host xdotool key --clearmodifiers y
wait_request 'xdg_toplevel.set_title' 4 || fail "no box after answering Yes"
retry 10 has_keyboard "$box_name" || fail "Weston gave the box no keyboard: '$(keyboard_window)' has it"
box_copies "Cancelled by the user." || fail "after Yes the box says '$copied'"
retry 10 has_keyboard "$box_name" || fail "the box did not get the keyboard back"
host xdotool key --clearmodifiers Return
retry 10 has_keyboard Orvalis || fail "the main window did not get the keyboard back after the box"
echo "the close button during the computation asked whether to cancel it; Yes cancelled"

point_in_view Orvalis $((width - border - bar / 2)) $((top / 2)) ||
    fail "the pointer never reached the close button"
host xdotool click 1
expect_exit_0
echo "the close button ended the idle program with exit code 0"
