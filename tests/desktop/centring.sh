#!/usr/bin/env bash
# The centring's X11 paths on a private X server with no window manager, beside a second client
# (x11-probe) that says on the root window that frames are announced:
# - nobody answers the frame request: the program centres with centre gravity, holding the
#   server across the map and its size hints only (as the server records it), so the second
#   client's question is answered at once after the map;
# - the probe answers it: the window is mapped on the answer, its frame centred from it, and
#   the server is never held;
# - the probe answers it while the window is being built (tst_frameask): the first show, with
#   the answer in by then, maps the window at once.
program=$1 probe=$2 frameask=$3
# shellcheck source=SCRIPTDIR/../e2e/xsession.sh
source "$(dirname "$0")/../e2e/xsession.sh"
start_xvfb
# The server resets when its last client leaves, and refuses clients while it does: one client
# stays connected from run to run.
xprop -root -spy _NET_SUPPORTED >/dev/null 2>&1 &
pids+=($!)

# Starts the probe (with ARGS), then the program (or the command in the array beside, when set)
# once the probe listens; leaves the probe's lines in $work/probe.log and its exit status in
# probe_status.
run_beside_probe() {  # ARG...
    : >"$work/probe.log"
    "$probe" 30 "$@" >"$work/probe.log" 2>&1 &
    local probe_pid=$!
    pids+=("$probe_pid")
    retry 10 grep -q '^ready$' "$work/probe.log" || fail "x11-probe did not start: $(cat "$work/probe.log")"
    if [ -v 'beside[@]' ]; then start_program "${beside[@]}"; else start_program "$program"; fi
    probe_status=0
    wait "$probe_pid" || probe_status=$?
}

# Fails unless the probe saw the program's grabs as WHAT (see x11-probe).
expect_grab() {  # WHAT
    grep -qx "grab: $1" "$work/probe.log" ||
        fail "the X server's grabs not as expected ($1): $(tr '\n' ';' <"$work/probe.log")"
}

# Sets window to the window the probe saw mapped, and width, height, left and top to its client
# area.
read_mapped_area() {
    local id
    id=$(sed -n 's/^mapped //p' "$work/probe.log")
    [ -n "$id" ] || fail "the probe saw no window mapped: $(cat "$work/probe.log")"
    window=$((id))
    read -r width height left top < <(client_area "$window") || fail "no client area for $id"
}

quit_program() {
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
}

# Unanswered: the frame is unknown, so the client area is centred and centre gravity asks the
# window manager that frames it to keep the frame's centre there.
run_beside_probe
[ "$probe_status" = 0 ] || fail "the X server kept another client waiting after the window was mapped: $(tr '\n' ';' <"$work/probe.log")"
read -r waited held < <(sed -n 's/^answered after \([0-9]*\) us, held \([0-9]*\) us$/\1 \2/p' "$work/probe.log")
[ -n "$held" ] || fail "the probe said nothing of its wait: $(tr '\n' ';' <"$work/probe.log")"
# After the map the program holds the server for its size hints alone: on two cores (taskset
# -c 0,1) beside other work, at most 232 us in 290 runs; the font, chosen under the grab, held it
# 4.4 ms or more.
((held <= 1200)) || fail "the X server held another client $held us after the window was mapped (answered after $waited us)"
expect_grab "across the map and the size hints"
echo "unanswered: the server held across the map and the size hints, another client $held us after the map (answered after $waited us)"
read_mapped_area
[ "$left,$top" = "$(((1024 - width) / 2)),$(((768 - height) / 2))" ] ||
    fail "client area ${width}x$height at $left,$top, not centred"
xprop -id "$window" WM_NORMAL_HINTS | grep -q 'window gravity: Center' ||
    fail "no centre gravity: $(xprop -id "$window" WM_NORMAL_HINTS)"
echo "unanswered: client area ${width}x$height centred at $left,$top, with centre gravity"
quit_program

# Answered: the window is placed so that the frame the probe announced is centred.
run_beside_probe --answer 3,5,20,7
[ "$probe_status" = 0 ] || fail "the X server kept another client waiting: $(tr '\n' ';' <"$work/probe.log")"
expect_grab none
read_mapped_area
outer_left=$((left - 3)) outer_top=$((top - 20))
[ "$outer_left,$outer_top" = "$(((1024 - width - 8) / 2)),$(((768 - height - 27) / 2))" ] ||
    fail "frame at $outer_left,$outer_top for a client area ${width}x$height at $left,$top, not centred"
echo "answered: frame $((width + 8))x$((height + 27)) centred at $outer_left,$outer_top, the server never held"
quit_program

# Asked while the window is built: the Qt test checks the window from inside.
beside=("$frameask" askedWhileTheWindowIsBuilt)
run_beside_probe --answer 3,5,20,7
wait "$program_pid" || fail "the question was not asked while the window was built: $(cat "$work/program.log")"
[ "$probe_status" = 0 ] || fail "the X server kept another client waiting: $(tr '\n' ';' <"$work/probe.log")"
expect_grab none
echo "asked while built: the window was mapped at its first show"

# Unanswered again, seen from inside: the font is chosen after the grab, yet before anything is
# painted.
beside=("$frameask" firstPaintWithoutAnAnswer)
run_beside_probe
wait "$program_pid" || fail "the window was painted in another font than the layout's: $(cat "$work/program.log")"
expect_grab "across the map and the size hints"
echo "unanswered: painted in the layout's font from the first paint on"
