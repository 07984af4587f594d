#!/usr/bin/env bash
# The program natively on one Wayland compositor (session.sh), with no X server to reach: the
# window appears, computes a digest through the file dialog, the box's Ctrl+C copies it to the
# Wayland clipboard, and Alt+F4 ends the program with exit code 0. Where windows go and what a
# blank caption shows are the compositor's here. The fixed window's frame, the program's own
# where the compositor draws none (mutter) and the compositor's elsewhere, maximises nothing on
# a double click; the file dialog wears the same frame as the window. Screenshots of the window,
# the dialog (mutter) and the box go to SHOTS.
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

# The surface of the program's window titled TITLE (surface, toplevel and title ids are reused:
# the latest one counts); prints nothing while there is none.
surface_of() {  # TITLE
    sed -nE 's/.*-> xdg_wm_base@[0-9]+\.get_xdg_surface\(new id xdg_surface@([0-9]+), wl_surface@([0-9]+).*/surface \1 \2/p
        s/.*-> xdg_surface@([0-9]+)\.get_toplevel\(new id xdg_toplevel@([0-9]+).*/toplevel \1 \2/p
        s/.*-> xdg_toplevel@([0-9]+)\.set_title\("(.*)"\)$/title \1 \2/p' "$work/program.log" |
        awk -v title="$1" '$1 == "surface" { surface[$2] = $3 }
            $1 == "toplevel" { toplevel[$3] = surface[$2] }
            $1 == "title" { name = $0; sub(/^title [0-9]+ /, "", name); if (name == title) found = toplevel[$2] }
            END { if (found != "") print found }'
}
# Where the program was last told the pointer is: "SURFACE X Y", in whole pixels of the surface.
pointer_told() {
    sed -nE 's/.* wl_pointer@[0-9]+\.enter\([0-9]+, wl_surface@([0-9]+), ([0-9-]+)\.[0-9]+, ([0-9-]+)\..*/enter \1 \2 \3/p
        s/.* wl_pointer@[0-9]+\.motion\([0-9]+, ([0-9-]+)\.[0-9]+, ([0-9-]+)\..*/motion \1 \2/p
        s/.* wl_pointer@[0-9]+\.leave\(.*/leave/p' "$work/program.log" |
        awk '$1 == "enter" { surface = $2; x = $3; y = $4 } $1 == "motion" { x = $2; y = $3 }
            $1 == "leave" { surface = "" } END { if (surface != "") print surface, x, y }'
}
# Whether the pointer, moved to X Y on the screen, is on SURFACE; prints the surface's top-left on
# the screen when it is.
pointer_on() {  # SURFACE X Y
    local told sx sy
    on_host xdotool mousemove $(($2 + 1)) "$3" mousemove "$2" "$3"
    sleep 0.2
    told=$(pointer_told)
    [ "${told%% *}" = "$1" ] || return 1
    read -r _ sx sy <<<"$told"
    echo "$(($2 - sx)) $(($3 - sy))"
}
# The top-left corner on the screen of the program's surface SURFACE, found with the pointer:
# the screen's centre first, where the compositors put a new window, then a grid over it.
surface_origin() {  # SURFACE
    local x y
    for x in 512 $(seq 32 64 1024); do
        for y in 384 $(seq 24 48 768); do
            pointer_on "$1" "$x" "$y" && return 0
            [ "$x" = 512 ] && [ "$y" = 384 ] && break
        done
    done
    return 1
}

export WAYLAND_DEBUG=client
# The file dialog opens in the program's working folder, where the test then types the file's
# name alone. On mutter the dialog's list of completions takes the keyboard, and a typed slash
# empties it until the next folder is read, so the program closes it between two keys; a key the
# compositor sent before it learnt of the close reaches no window and is lost (the dialog then
# says that no such file exists). A name typed in the folder already listed keeps the list open.
cd "$work"
start_program "$program"
retry 5 requested 'xdg_toplevel.set_title("Orvalis")' 1 ||
    fail "no window titled Orvalis within 5 s: $(tail -n 5 "$work/program.log")"
grep -q 'wl_display' "$work/program.log" || fail "the program did not speak Wayland"
retry 10 has_keyboard Orvalis || fail "$desktop gave the window no keyboard: '$(keyboard_window)' has it"
echo "$desktop: natively on Wayland, the window titled Orvalis has the keyboard"

# A double click on the title bar, the program's own (mutter) or the compositor's above the
# window (KWin, sway): the window is fixed, so it neither asks to be maximised nor takes another
# size. The program's bar fills its frame above the 130 pixels of client area; the compositor's
# lies above the window, its middle 8 pixels or more above it.
size=$(requests | sed -n 's/.*xdg_toplevel\.set_min_size(\([0-9]*\), \([0-9]*\))/\1 \2/p' | tail -n 1)
{ [ -n "$size" ] && requests | grep -q "xdg_toplevel.set_max_size(${size/ /, })"; } ||
    fail "the window is not of a fixed size: $(requests | grep -E 'set_m(in|ax)_size')"
read -r width height <<<"$size"
surface=$(surface_of Orvalis)
origin=$(surface_origin "$surface") || fail "the pointer found the window nowhere on the screen"
read -r left top <<<"$origin"
case $desktop in
    mutter-wayland)
        # No frames from mutter: the program's own lies around the client area, inside the size.
        { [ "$width" -gt 321 ] && [ "$height" -gt $((130 + 16)) ]; } ||
            fail "the window is $width x $height: no frame of its own around 321 x 130"
        bar_y=$((top + (height - 130) / 2)) frame="its own"
        ;;
    *)
        [ "$size" = "321 130" ] || fail "the window is $width x $height, not 321 x 130"
        bar_y=$((top - 8)) frame="$desktop's"
        ;;
esac
# Prints what asked or gave another size since the double click; false while nothing has.
maximised_since_click() {
    local resized
    resized=$(grep -oE 'xdg_toplevel@[0-9]+\.configure\([0-9]+, [0-9]+' "$work/program.log" |
        sed 's/.*(//' | grep -vxE "0, 0|$width, $height" || true)
    [ -n "$resized" ] && echo "$desktop gave the window another size: $resized" && return 0
    requests | grep -q 'set_maximized' && echo "a double click on the title bar asked to maximise"
}
on_host xdotool mousemove $((left + width / 2)) "$bar_y" click --repeat 2 --delay 100 1
# The protocol's messages are watched for a second after the double click.
if changed=$(retry 1 maximised_since_click); then
    fail "$changed"
fi
on_host import -window root "$shots/window.png"
retry 10 has_keyboard Orvalis || fail "the window lost the keyboard to a double click on its bar"
echo "$desktop: a double click on the window's frame ($frame) at $((left + width / 2)) $bar_y" \
    "maximised nothing; the window $width x $height at $left $top"

# The colours on the screen 60 pixels right of the left edge of the surface whose top-left is at
# LEFT TOP, from 8 pixels above it to 12 below, one a line: on the program's own frame, its bar
# between the icon and the title, where the pointer found the surface give or take a few pixels.
# Once the compositor has shown the window in: what two pictures in a row show alike.
bar_colours() {  # LEFT TOP
    local first second
    first=$(column_colours "$@") && second=$(column_colours "$@") && [ "$first" = "$second" ] &&
        echo "$second"
}
column_colours() {  # LEFT TOP
    on_host import -window root png:- |
        convert - -crop "1x21+$(($1 + 60))+$(($2 - 8))" +repage txt:- | grep -o 'srgb([0-9,]*)'
}
if [ "$desktop" = mutter-wayland ]; then
    main_bar=$(retry 10 bar_colours "$left" "$top" | sed -n 12p)
    [ -n "$main_bar" ] || fail "no settled picture of the window's bar"
fi

on_host xdotool key --clearmodifiers Return
retry 10 requested 'xdg_toplevel.set_title("Open")' 1 || fail "Enter opened no file dialog"
retry 10 has_keyboard Open || fail "$desktop gave the file dialog no keyboard"
if [ "$desktop" = mutter-wayland ]; then
    # Qt's file dialog wears the program's frame too, not Qt's plain grey one: its bar, with the
    # keyboard, has the colours the main window's had with it.
    dialog=$(surface_origin "$(surface_of Open)") || fail "the pointer found the file dialog nowhere"
    read -r dialog_left dialog_top <<<"$dialog"
    dialog_bar=$(retry 10 bar_colours "$dialog_left" "$dialog_top") ||
        fail "no settled picture of the file dialog's bar"
    on_host import -window root "$shots/dialog.png"
    grep -qxF "$main_bar" <<<"$dialog_bar" ||
        fail "the file dialog's title bar shows $(tr '\n' ' ' <<<"$dialog_bar"), the main window's $main_bar"
    echo "$desktop: the file dialog wears the main window's frame ($main_bar at its bar's left)"
fi
on_host xdotool type --delay 20 "some file.bin"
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
