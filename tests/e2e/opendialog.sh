#!/bin/bash
# Typing a folder into the file dialog lists it without reading its files: the window keeps
# answering within two seconds for /proc/ and /dev/ (as root /proc/kmsg blocks a reader for good)
# and for a folder that holds a FIFO (which blocks a reader until a writer comes).
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
start_x_session
mkdir "$work/pipes"
mkfifo "$work/pipes/fifo"
echo text >"$work/pipes/note.txt"
# The screenshots' folder (see screen_at_rest), made before the dialog lists its parent.
shots=$work/shots/screen
mkdir -p "$shots"

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"
xdotool windowactivate --sync "$main" key --clearmodifiers Return
dialog=$(wait_window '^Open$') || fail "Enter opened no file dialog"

# The dialog answers when what it is asked to copy reaches the clipboard: Ctrl+A, Ctrl+C in the
# file name's field, then the clipboard read, which the program's own thread serves.
# On two cores an answer, the keys' and the reads' own tools started within it, took 65 ms, and
# up to 254 ms with the rest of the suite running: the bound is 2 s, where a stopped window
# never answers.
export -f clipboard_text
answers_within() {  # SECONDS TEXT
    printf '' | xclip -i -selection clipboard >/dev/null 2>&1
    local start=${EPOCHREALTIME/[.,]/} copied=
    xdotool key --clearmodifiers ctrl+a ctrl+c
    # A window that has stopped never answers the clipboard's read either: the whole wait runs
    # under timeout.
    copied=$(timeout "$1" bash -c 'until clipboard_text; do sleep 0.05; done') || true
    answered_in=$(((${EPOCHREALTIME/[.,]/} - start) / 1000))
    [ "$copied" = "$2" ]
}
# What is typed, in turn: a folder's name, then the start of a name in it, so that the list of
# completions shows the blocking file; a line break is Enter, which opens the folder typed.
typed=("$work/pipes/" "$work/pipes/f" "$work/pipes"$'\n'"f" /dev/ /dev/c)
if [ "$(id -u)" = 0 ]; then
    typed+=(/proc/ /proc/k)
else
    echo "not root: /proc/kmsg can be opened by root only, so /proc/ is not tried"
fi
# The screen at rest: the dialog has drawn what it had to, or its window has stopped. The field
# typed into blinks its text cursor: on a busy machine, where a screenshot takes longer than the
# cursor stays on or off, two in a row can differ in the cursor alone for as long as one waits.
# A screenshot the same as either of the two before it shows the screen going back and forth.
# The dialog lists the folder of the test's files with their sizes and times to the second, so
# the screenshots go one folder further down, whose own time no new screenshot changes.
shown_before() {
    shot root "$shots/new.png" || return 1
    local old
    if [ "$(convert "$shots/new.png" -format %k info: 2>/dev/null)" -gt 1 ]; then
        for old in "$shots/last.png" "$shots/before.png"; do
            [ -e "$old" ] && [ "$(pixels_differing "$old" "$shots/new.png")" = 0 ] && return 0
        done
    fi
    [ ! -e "$shots/last.png" ] || mv "$shots/last.png" "$shots/before.png"
    mv "$shots/new.png" "$shots/last.png"
    return 1
}
screen_at_rest() {  # WHAT
    rm -f "$shots/last.png" "$shots/before.png"
    retry 10 shown_before || fail "typing $1: the screen does not come to rest"
}
for text in "${typed[@]}"; do
    shown=${text//$'\n'/ Enter }
    xdotool windowactivate --sync "$dialog" key --clearmodifiers ctrl+a BackSpace
    field=
    while IFS= read -r line; do
        if [ -n "$field" ]; then
            xdotool key --clearmodifiers Return
            screen_at_rest "$shown"
        fi
        xdotool type --delay 2 "$line"
        field=$line
    done <<<"$text"
    # The list and its icons fill in after the typing: the window is asked once they are drawn,
    # and again once it has drawn its first answer.
    screen_at_rest "$shown"
    answers_within 2 "$field" || fail "typing $shown: no answer within 2 s"
    screen_at_rest "$shown"
    answers_within 2 "$field" || fail "typing $shown: no second answer within 2 s"
    echo "typing $shown: the window answers, in $answered_in ms the second time"
done
kill -0 "$program_pid" || fail "the program ended"
