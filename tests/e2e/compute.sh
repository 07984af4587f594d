#!/bin/bash
# Uses the program as a person would: Enter, a path typed into the real file dialog, the digest
# box copied with Ctrl+C and compared with independent tools; then a long computation cancelled
# by closing the window, and a normal close with exit code 0.
program=$1
source "$(dirname "$0")/xsession.sh"

# Whether the window is a box of the main window with a blank title, read in one request: the
# file dialog's completer popup and a box that is closing are also visible windows of the
# program for a moment, and a window that is gone has no name to read either.
is_blank_main_box() {  # WINDOW
    local props owner
    props=$(xprop -id "$1" WM_TRANSIENT_FOR _NET_WM_NAME WM_NAME 2>/dev/null) || return 1
    owner=$(sed -n 's/^WM_TRANSIENT_FOR.*window id # //p' <<<"$props")
    [ -n "$owner" ] && [ "$((owner))" = "$main" ] || return 1
    grep -Eq '^_NET_WM_NAME\(UTF8_STRING\) = ("")?$' <<<"$props" &&
        grep -Eq '^WM_NAME\(STRING\) = ("")?$' <<<"$props"
}
wait_blank_box() {
    local id
    for _ in $(seq 300); do
        for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
            [ "$id" = "$main" ] && continue
            if is_blank_main_box "$id"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}
# Ctrl+C in the box, then what the clipboard holds. The clipboard is emptied first and read
# until the program has filled it, however slowly a busy machine answers.
copy_box_text() {
    printf '' | xclip -i -selection clipboard >/dev/null 2>&1
    xdotool windowactivate --sync "$1" key --clearmodifiers ctrl+c
    local text=
    for _ in $(seq 100); do
        text=$(xclip -o -selection clipboard 2>/dev/null)
        [ -n "$text" ] && break
        sleep 0.1
    done
    printf '%s' "$text"
}
choose_file() {  # PATH: Enter on the main window, the path typed into the dialog
    xdotool windowactivate --sync "$main" key --clearmodifiers Return
    local dialog
    dialog=$(wait_window '^Open$') || fail "Enter opened no file dialog"
    xdotool windowactivate --sync "$dialog"
    xdotool type --delay 2 "$1"
    xdotool key --clearmodifiers Return
}

start_x_session
head -c 1000000 /dev/urandom >"$work/some file.bin"
truncate -s 400M "$work/large.bin"
md5=$(openssl dgst -md5 -r "$work/some file.bin" | cut -d' ' -f1 | tr a-f A-F)
md5_nettle=$(nettle-hash -a md5 --raw <"$work/some file.bin" | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
[ "$md5" = "$md5_nettle" ] || fail "openssl and nettle-hash disagree: $md5 / $md5_nettle"

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
sleep 0.5

choose_file "$work/some file.bin"
box=$(wait_blank_box) ||
    fail "no box with a blank title; windows: $(for w in $(xdotool search --onlyvisible --pid "$program_pid"); do xprop -id "$w" WM_NAME; done)"
copied=$(copy_box_text "$box")
[ "$copied" = "$md5" ] || fail "the digest box says '$copied', openssl and nettle-hash '$md5'"
echo "digest box, blank title: $copied, as openssl and nettle-hash say"
xdotool key --clearmodifiers Return

# MD2 is the first item; over a large file it runs long enough to be cancelled.
sleep 0.5
xdotool windowactivate --sync "$main" mousemove --window "$main" 30 29 click 1
choose_file "$work/large.bin"
sleep 1
kill -0 "$program_pid" || fail "the program ended during the computation"
close_window "$main"
question=$(wait_window '^Question$') || fail "closing during the computation put no question"
xdotool windowactivate --sync "$question" key --clearmodifiers y
box=$(wait_blank_box) || fail "no box after answering Yes"
copied=$(copy_box_text "$box")
[ "$copied" = "Cancelled by the user." ] || fail "after Yes the box says '$copied'"
xdotool search --onlyvisible --name '^Orvalis$' >/dev/null || fail "the window closed on Yes"
echo "Yes: '$copied', the window stays open"
xdotool key --clearmodifiers Return
sleep 0.5

# Idle again: the close goes through at once.
close_window "$main"
expect_exit_0
echo "closed, exit code 0"
