#!/bin/bash
# The question put by closing the window during a computation waits for Yes or No: Esc and the
# window manager's close (Alt+F4) answer nothing, and the question asks the window manager for
# no close, minimise or maximise. No lets the computation go on.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
start_x_session
truncate -s 2G "$work/large.bin"

# Waits until the window manager has handled what was sent to it so far, such as a key it
# takes for itself: it publishes a new number of desktops only after the events before it.
window_manager_caught_up() {
    local desktops
    desktops=$(xprop -root _NET_NUMBER_OF_DESKTOPS | sed 's/.*= //')
    xdotool set_num_desktops $((desktops + 1))
    retry 10 desktops_are $((desktops + 1)) || fail "openbox keeps $desktops desktops"
    xdotool set_num_desktops "$desktops"
    retry 10 desktops_are "$desktops" || fail "openbox keeps $((desktops + 1)) desktops"
}
desktops_are() {  # COUNT
    [ "$(xprop -root _NET_NUMBER_OF_DESKTOPS | sed 's/.*= //')" = "$1" ]
}
# Whether the question is still on screen, and the computation holds the file, once the
# program has handled WHAT was done to it: the question's Ctrl+C copies its text only after
# every key and message that came before.
still_asking() {  # WHAT
    local copied
    copied=$(copied_by xdotool key --clearmodifiers ctrl+c)
    xdotool search --onlyvisible --name '^Question$' >/dev/null || fail "$1 answered the question"
    [ "$copied" = "Do you want to cancel the operation?" ] ||
        fail "after $1 Ctrl+C on the question copied '$copied'"
    reading "$work/large.bin" || fail "$1 stopped the computation"
    echo "$1: the question stays, the computation goes on"
}
question_gone() {
    ! xdotool search --onlyvisible --name '^Question$' >/dev/null
}
# Whether the program has read FILE beyond OFFSET.
read_beyond() {  # FILE OFFSET
    local pos
    pos=$(read_position "$1") && [ "$pos" -gt "$2" ]
}

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"
# MD2, the slowest, two items up from MD5, over a file it needs long for.
choose_file "$main" "$work/large.bin" Up Up Return
retry 20 reading "$work/large.bin" || fail "the computation did not start reading the file"

close_window "$main"
question=$(wait_window '^Question$') || fail "closing during the computation put no question"
read -r _ functions decorations _ < <(xprop -id "$question" _MOTIF_WM_HINTS | sed -n 's/.*= //; s/,//gp')
((functions & 0x39)) && fail "the question asks to be closed, minimised or maximised: functions $functions"
((decorations & 0x61)) && fail "the question asks for minimise or maximise buttons: decorations $decorations"
echo "the question asks for no close, minimise or maximise (Motif functions $functions)"

xdotool windowactivate --sync "$question" key --clearmodifiers Escape
still_asking "Esc"
close_window "$question"
window_manager_caught_up
still_asking "Alt+F4"

# While the question waits, the reader stops once it is a few MiB ahead; the computation goes
# on after No when it reads well beyond that.
xdotool windowactivate --sync "$question" key --clearmodifiers n
retry 5 question_gone || fail "No did not answer the question"
asked_at=$(read_position "$work/large.bin") || fail "after No the computation stopped"
retry 20 read_beyond "$work/large.bin" $((asked_at + (8 << 20))) ||
    fail "after No the computation stopped at $(read_position "$work/large.bin" || echo "the close")"
xdotool search --onlyvisible --name '^Orvalis$' >/dev/null || fail "the window closed on No"
echo "No: the window stays, the computation goes on"
