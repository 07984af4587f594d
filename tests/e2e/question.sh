#!/bin/bash
# The question put by closing the window during a computation waits for Yes or No: Esc and the
# window manager's close (Alt+F4) answer nothing, and the question asks the window manager for
# no close, minimise or maximise. No lets the computation go on.
program=$1
source "$(dirname "$0")/xsession.sh"
start_x_session
truncate -s 2G "$work/large.bin"

# Whether the question is still on screen after WHAT was done to it.
still_asking() {  # WHAT
    sleep 1
    xdotool search --onlyvisible --name '^Question$' >/dev/null || fail "$1 answered the question"
    reading "$work/large.bin" || fail "$1 stopped the computation"
    echo "$1: the question stays, the computation goes on"
}

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
sleep 0.5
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
still_asking "Alt+F4"

xdotool windowactivate --sync "$question" key --clearmodifiers n
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Question$' >/dev/null || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Question$' >/dev/null && fail "No did not answer the question"
sleep 0.5
reading "$work/large.bin" || fail "after No the computation stopped"
xdotool search --onlyvisible --name '^Orvalis$' >/dev/null || fail "the window closed on No"
echo "No: the window stays, the computation goes on"
