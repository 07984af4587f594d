#!/usr/bin/env bash
# Reads the program over AT-SPI as a screen reader does, on a session bus of its own: the
# window and every control by name, the selection and the focus, the progress bar's value,
# both status-bar panels, the digest box's text, and the elapsed time announced when shown.
program=$1
if [ -z "${ORVALIS_OWN_SESSION_BUS:-}" ]; then
    exec env ORVALIS_OWN_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
reader=("/usr/bin/python3" "$(dirname "$(readlink -f "$0")")/atspi.py")

# Reads the program's accessible objects into $work/tree; true once it holds LINE (an
# extended regular expression for a whole line, indentation left out).
tree_has() {  # LINE
    "${reader[@]}" tree "$program_pid" >"$work/tree" 2>"$work/tree.err" &&
        grep -Eq "^ *$1\$" "$work/tree"
}
expect_line() {  # LINE WHAT
    retry 10 tree_has "$1" || fail "a reader does not find $2 (\"$1\") in:
$(cat "$work/tree" "$work/tree.err")"
}
# The panels as the status bar's children: the lines after the bar, one level deeper.
panels() {
    awk '/^ *status bar / { depth = match($0, /[^ ]/); inside = 1; next }
         inside && match($0, /[^ ]/) > depth { sub(/^ +/, ""); print; next }
         { inside = 0 }' "$work/tree"
}
panels_are() {  # FIRST SECOND (extended regular expressions)
    tree_has "status bar ''" && [ "$(panels | wc -l)" = 2 ] &&
        panels | sed -n 1p | grep -Eqx "$1" && panels | sed -n 2p | grep -Eqx "$2"
}

start_x_session
# The session bus starts the accessibility bus's launcher, which puts the bus's socket in the
# runtime folder, and without one in one under the caller's home: the same path for every run on
# the machine as the same user. A run that ends removes the socket of one still running, and a
# reader can reach another run's bus, which has no application of this program's process. This
# run's own folder, told to the session bus before anything starts the launcher:
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
dbus-update-activation-environment XDG_RUNTIME_DIR || fail "the session bus keeps no runtime folder"
"${reader[@]}" enable || fail "accessibility cannot be turned on for the session"
"${reader[@]}" watch >"$work/events" 2>&1 &
pids+=($!)
retry 10 grep -q '^listening$' "$work/events" || fail "no listener: $(cat "$work/events")"

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || xdotool windowactivate --sync "$main"

expect_line "frame 'Orvalis'" "the window"
for item in MD2 MD4 SHA1 SHA256 SHA384 SHA512 'GOST R34\.11-94'; do
    expect_line "radio button '$item'" "the item $item, not selected"
done
expect_line "radio button 'MD5' checked focused" "MD5 selected and focused"
expect_line "push button 'Compute'" "the button, without the focus"
expect_line "progress bar '' value=0" "the empty progress bar"
retry 10 panels_are "label ''" "label '\.\.\.'" ||
    fail "the status bar's panels read: $(panels | tr '\n' '|') in:
$(cat "$work/tree" "$work/tree.err")"
echo "read: the window, 8 items (MD5 checked and focused), Compute, the bar at 0, panels '' and '...'"

xdotool key --window "$main" Tab
expect_line "push button 'Compute' focused" "the focus on Compute after Tab"
expect_line "radio button 'MD5' checked" "MD5 without the focus after Tab"
echo "read: the focus on Compute after Tab"

head -c 100000 /dev/urandom >"$work/input"
md5=$(openssl dgst -md5 -r "$work/input" | cut -d' ' -f1 | tr a-f A-F)
choose_file "$main" "$work/input" Return
expect_line "label '$md5'" "the digest box's text"
expect_line "progress bar '' value=100" "the full progress bar"
echo "read: the box's text $md5 and the bar at 100"
xdotool key --clearmodifiers Return
retry 10 only_window_left "$main" || fail "the box stayed open"

retry 10 panels_are "label ''" "label '[0-9]+ ms'" ||
    fail "after the computation the panels read: $(panels | tr '\n' '|') in:
$(cat "$work/tree" "$work/tree.err")"
retry 10 grep -Eq "^name-changed '[0-9]+ ms'$" "$work/events" ||
    fail "no announcement of the elapsed time; the reader heard: $(cat "$work/events")"
echo "read and announced: $(panels | sed -n 2p)"

close_and_expect_exit_0 "$main"
