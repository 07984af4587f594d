#!/usr/bin/env bash
# Sourced by the end-to-end tests: a private X server with a window manager, the program
# started on it, and ways to find, picture and drive its windows. Sets DISPLAY, work,
# program_pid; cleans up on exit.
set -euo pipefail
# The program's own English texts, which the tests read, whatever language the session that
# runs them speaks; language.sh chooses others for the program it starts.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# shellcheck source=SCRIPTDIR/../support/retry.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/retry.sh"

wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# Starts Xvfb on a display number of the server's own choosing, so parallel runs cannot
# collide, and sets DISPLAY to it. Without -noreset the server starts anew whenever its last
# client leaves, and turns away whoever connects meanwhile: the window manager, started while
# the first look for it was just ending, then gave up (6 in 100 starts, four at a time on two
# cores).
start_xvfb() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen:-1024x768}x24" -nolisten tcp -noreset \
        >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    retry 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
}

start_x_session() {
    start_xvfb
    # The window manager with its stock settings, not the user's.
    export HOME="$work" XDG_CONFIG_HOME="$work/config"
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    retry 10 wm_running || fail "openbox did not start: $(cat "$work/openbox.log");" \
        "the X server on $DISPLAY: $(xprop -root 2>&1 | head -n1); its log: $(cat "$work/xvfb.log")"
}

start_program() {  # PROGRAM [ARGUMENT...]
    unset QT_QPA_PLATFORM
    "$@" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=("$program_pid")
}

# Prints the id of a visible window whose name matches the pattern, if there is one.
visible_window() {  # NAME-REGEX
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) || true
    [ -n "$id" ] && echo "$id"
}

# Prints the id of a visible window whose name matches the pattern, waiting up to 20 s.
wait_window() {  # NAME-REGEX
    retry 20 visible_window "$1"
}

# Presses KEYS on the main window, the last of them the Enter that opens the file dialog, then
# types PATH into the dialog and presses Enter there.
choose_file() {  # MAIN PATH KEY...
    xdotool windowactivate --sync "$1" key --clearmodifiers "${@:3}"
    local dialog
    dialog=$(wait_window '^Open$') || fail "Enter opened no file dialog"
    xdotool windowactivate --sync "$dialog"
    xdotool type --delay 2 "$2"
    xdotool key --clearmodifiers Return
}

# Prints the id of a visible window that MAIN owns, if there is one: the file dialog belongs to
# the main window too and may still be closing after its Enter, so it is never taken. The
# dialog's title is open_title ("Open" unless the test runs the program in another language).
visible_box() {  # MAIN
    local id props owner
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        # One request, so that a window that goes meanwhile is skipped, not half read; the
        # title in UTF-8 whatever the test's own locale.
        props=$(LC_ALL=C.UTF-8 xprop -id "$id" WM_TRANSIENT_FOR _NET_WM_NAME 2>/dev/null) || continue
        grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"${open_title:-Open}\"" <<<"$props" && continue
        owner=$(sed -n 's/^WM_TRANSIENT_FOR.*window id # //p' <<<"$props")
        [ -n "$owner" ] && [ "$((owner))" = "$1" ] && echo "$id" && return 0
    done
    return 1
}

# Prints one line for each line of digits in the picture of a digest box: "top bottom left right
# digits", in the picture's pixels, top line first. The dark marks above the button row are the
# digits; a digit's thin strokes may come out as more than one mark, so marks in one line that
# mostly overlap side by side count as one digit (neighbours overlap a pixel at most).
digit_lines() {  # PICTURE
    local marks button_top
    marks=$(convert "$1" -colorspace gray -threshold 40% -negate \
        -define connected-components:verbose=true -connected-components 8 null: |
        awk 'NR > 1 && $NF == "gray(255)" { split($2, g, /[x+]/); print g[3], g[4], g[1], g[2] }')
    # The button's frame holds the widest marks; the digits are the marks wholly above it.
    button_top=$(sort -k3,3nr -k2,2n <<<"$marks" | awk 'NR == 1 {print $2}')
    awk -v top="$button_top" '$2 + $4 < top' <<<"$marks" | sort -k2,2n -k1,1n |
        awk '{ if (rows == 0 || $2 > bottom) { rows++; top_of[rows] = $2; bottom = $2 + $4 }
               else if ($2 + $4 > bottom) bottom = $2 + $4
               bottom_of[rows] = bottom
               print rows, $1, $1 + $3, top_of[rows], bottom }' | sort -k1,1n -k2,2n |
        awk '{ w = $3 - $2; narrower = w < last_w ? w : last_w
               if ($1 == row && last_end - $2 >= narrower / 2) { if ($3 > last_end) last_end = $3; right[row] = last_end; next }
               if ($1 != row) left[$1] = $2
               digits[$1]++; row = $1; last_end = $3; last_w = w; right[row] = $3
               top[$1] = $4; bottom[$1] = $5 }
             END { for (r = 1; r <= row; r++) print top[r], bottom[r], left[r], right[r], digits[r] }'
}

# Prints the id of the box MAIN shows (see visible_box), waiting up to 30 s.
wait_box() {  # MAIN
    retry 30 visible_box "$1"
}

# Prints the clipboard's text; false while the clipboard is empty.
clipboard_text() {
    local text
    text=$(xclip -o -selection clipboard 2>/dev/null) && [ -n "$text" ] && printf '%s' "$text"
}

clipboard_empty() {
    ! clipboard_text >/dev/null
}

# Empties the clipboard, runs CMD (the keys that copy), and prints what the clipboard then
# holds, read until the program has filled it however slowly a busy machine answers (20 s).
copied_by() {  # CMD [ARG...]
    printf '' | xclip -i -selection clipboard >/dev/null 2>&1
    # xclip may be back before the server has it as the owner (on a busy machine, 1 read in 300
    # right after it still gave the text before): the emptying could then land after the
    # program's copy, which read as nothing, or the old text be read as the copy.
    retry 20 clipboard_empty || fail "the clipboard still holds '$(clipboard_text)' 20 s after emptying it"
    "$@" || fail "could not run $*"
    retry 20 clipboard_text || true
}

# Prints how far the program has read FILE; false while it does not have FILE open.
read_position() {  # FILE
    local fd pos
    for fd in /proc/"$program_pid"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$1" ] || continue
        pos=$(sed -n 's/^pos:[[:space:]]*//p' /proc/"$program_pid"/fdinfo/"${fd##*/}" 2>/dev/null)
        [ -n "$pos" ] && echo "$pos" && return 0
    done
    return 1
}

# Whether the program has FILE open and has read into it.
reading() {  # FILE
    local pos
    pos=$(read_position "$1") && [ "$pos" -gt 0 ]
}

# Whether WINDOW is the one with the keyboard focus.
is_active() {  # WINDOW
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# Whether the program shows no visible window but WINDOW.
only_window_left() {  # WINDOW
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        [ "$id" = "$1" ] || return 1
    done
}

# Closes the window through the window manager, as Alt+F4 does for a person.
close_window() {  # WINDOW
    xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
}

program_ended() {
    ! kill -0 "$program_pid" 2>/dev/null
}

# Takes a screenshot of WINDOW into FILE.
shot() {  # WINDOW FILE
    import -window "$1" "$2" 2>/dev/null
}

# The number of pixels in which two pictures of the same size differ.
pixels_differing() {  # ONE OTHER
    compare -metric AE "$1" "$2" null: 2>&1 | sed 's/[ .].*//' || true
}

# Waits up to 10 s for WINDOW to be drawn and at rest: two screenshots in a row the same, and
# more than one colour in them (a window not yet painted shows only its background). Leaves
# the last screenshot in FILE.
settled() {  # WINDOW FILE
    shot "$1" "$work/settling.png" || return 1
    retry 10 looks_as_before "$1" "$work/settling.png" "$2"
}
# Takes a screenshot of WINDOW into FILE; true when it is drawn and the same as BEFORE, which
# it replaces otherwise.
looks_as_before() {  # WINDOW BEFORE FILE
    shot "$1" "$3" || return 1
    [ "$(pixels_differing "$2" "$3")" = 0 ] &&
        [ "$(convert "$3" -format %k info: 2>/dev/null)" -gt 1 ] && return 0
    mv "$3" "$2"
    return 1
}

# Prints WINDOW's client area on the screen: "width height left top".
client_area() {  # WINDOW
    xwininfo -id "$1" 2>/dev/null | awk '
        /Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
        /^  Width:/ {w = $2} /^  Height:/ {h = $2}
        END {if (h != "") print w, h, x, y}'
}

# Prints WINDOW's client area (see client_area), then the thickness of the window manager's
# frame around it: "left right top bottom"; false while the window manager has set none.
window_frame() {  # WINDOW
    local area extents
    area=$(client_area "$1")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //; s/,//gp')
    [ -n "$area" ] && [ -n "$extents" ] && echo "$area $extents"
}

# Prints the outer frame of WINDOW as a geometry, "widthxheight+left+top"; false while the
# window manager has set no frame extents.
outer_frame() {  # WINDOW
    local w h x y fl fr ft fb
    read -r w h x y fl fr ft fb < <(window_frame "$1") || return 1
    echo "$((w + fl + fr))x$((h + ft + fb))+$((x - fl))+$((y - ft))"
}

window_viewable() {  # WINDOW
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# Closes the idle program's window with Alt+F4 and expects exit code 0. Under load a key sent
# while the window manager is still activating the window can be lost, so the key goes again
# while the window stays on screen; a program that hangs once its window is gone still fails.
close_and_expect_exit_0() {  # WINDOW
    local _
    for _ in 1 2 3; do
        window_viewable "$1" || break
        close_window "$1" 2>/dev/null || true
        retry 3 program_ended && break
    done
    expect_exit_0
}

# Waits for the program to end and fails unless it ended with exit code 0.
expect_exit_0() {
    retry 10 program_ended || fail "still running 10 s after the close"
    local status=0
    wait "$program_pid" || status=$?
    [ "$status" -eq 0 ] || fail "exit code $status; output: $(cat "$work/program.log")"
}

# The boxes of the main window, whose id the calling script keeps in $main.

# Whether the window is a box of the main window with a blank title, read in one request: the
# file dialog's completer popup and a box that is closing are also visible windows of the
# program for a moment, and a window that is gone has no name to read either.
# shellcheck disable=SC2154  # main is the calling script's
is_blank_main_box() {  # WINDOW
    local props owner
    props=$(xprop -id "$1" WM_TRANSIENT_FOR _NET_WM_NAME WM_NAME 2>/dev/null) || return 1
    owner=$(sed -n 's/^WM_TRANSIENT_FOR.*window id # //p' <<<"$props")
    [ -n "$owner" ] && [ "$((owner))" = "$main" ] || return 1
    grep -Eq '^_NET_WM_NAME\(UTF8_STRING\) = ("")?$' <<<"$props" &&
        grep -Eq '^WM_NAME\(STRING\) = ("")?$' <<<"$props"
}
# Prints the id of a visible box of the main window with a blank title, if there is one.
blank_box() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        [ "$id" = "$main" ] && continue
        if is_blank_main_box "$id"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
# The names of the program's visible windows, for a failure's message.
program_windows() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        xprop -id "$id" WM_NAME 2>/dev/null || true
    done
}
# Ctrl+C in the box, then what the clipboard holds.
copy_box_text() {  # WINDOW
    copied_by xdotool windowactivate --sync "$1" key --clearmodifiers ctrl+c
}
# Answers the box in front with Enter and waits until only the main window is left, active.
dismiss_box() {
    xdotool key --clearmodifiers Return
    retry 10 only_window_left "$main" || fail "the box stayed open: $(program_windows)"
    retry 10 is_active "$main" || fail "the main window did not get the focus back"
}

# With MD5 selected and the main window idle: MD2 over FILE (long enough to be cancelled; the
# focus is on the selected item and the arrows select as they move, so two steps back), a close
# during it, Yes to the question; fails unless the box says "Cancelled by the user." and the
# window stays. Leaves the box open.
cancel_by_closing() {  # FILE
    xdotool windowactivate --sync "$main" key --clearmodifiers Left Left
    choose_file "$main" "$1" Return
    retry 20 reading "$1" || fail "the computation did not start reading the file"
    close_window "$main"
    question=$(wait_window '^Question$') || fail "closing during the computation put no question"
    xdotool windowactivate --sync "$question" key --clearmodifiers y
    box=$(retry 30 blank_box) || fail "no box after answering Yes"
    copied=$(copy_box_text "$box")
    [ "$copied" = "Cancelled by the user." ] || fail "after Yes the box says '$copied'"
    visible_window '^Orvalis$' >/dev/null || fail "the window closed on Yes"
}

# On Wayland, from the program's own protocol log (WAYLAND_DEBUG=client in $work/program.log).

# The title of the program's window that has the keyboard, from what the program was told and
# asked (surface, toplevel and title ids are reused: the latest one counts); prints nothing
# while none has it.
keyboard_window() {
    sed -nE 's/.*-> xdg_wm_base@[0-9]+\.get_xdg_surface\(new id xdg_surface@([0-9]+), wl_surface@([0-9]+).*/surface \1 \2/p
        s/.*-> xdg_surface@([0-9]+)\.get_toplevel\(new id xdg_toplevel@([0-9]+).*/toplevel \1 \2/p
        s/.*-> xdg_toplevel@([0-9]+)\.set_title\("(.*)"\)$/title \1 \2/p
        s/.* wl_keyboard@[0-9]+\.enter\([0-9]+, wl_surface@([0-9]+),.*/enter \1/p
        s/.* wl_keyboard@[0-9]+\.leave\(.*/leave/p' "$work/program.log" |
        awk '$1 == "surface" { surface[$2] = $3 }
             $1 == "toplevel" { toplevel[$3] = surface[$2] }
             $1 == "title" { title = $0; sub(/^title [0-9]+ /, "", title); title_of[toplevel[$2]] = title }
             $1 == "enter" { focus = $2 }
             $1 == "leave" { focus = "" }
             END { if (focus in title_of) print title_of[focus] }'
}
has_keyboard() {  # TITLE
    [ "$(keyboard_window)" = "$1" ]
}
