# Sourced after xsession.sh by the tests that run the program on a Wayland session: Weston, the
# reference compositor, with a private runtime folder and socket so that parallel runs cannot
# collide. A test that cannot have Weston here is skipped (exit 77);
# one that has it fails on anything else.
# shellcheck shell=bash
: "${work:?weston.sh is sourced after xsession.sh}"

skip() {
    echo "SKIP: $*"
    exit 77
}

weston_socket_ready() {
    [ -S "$XDG_RUNTIME_DIR/wayland-e2e" ]
}
# Whether Weston has come up, or has ended trying.
weston_started_or_ended() {
    weston_socket_ready || ! kill -0 "$weston_pid" 2>/dev/null
}
# Prints the display Xwayland listens on, once Weston has said it; false until then.
xwayland_display() {
    local display
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log")
    [ -n "$display" ] && echo "$display"
}

# Starts Weston and sets WAYLAND_DISPLAY; with --xwayland also DISPLAY, Xwayland's display.
# Weston runs in a window of a private Xvfb, its "hardware": there it has a seat, a keyboard
# and a pointer that xdotool drives (`host xdotool ...`), so windows get the focus as on a
# desktop. (The headless back end has no seat: no window ever gets the keyboard there, and
# Xwayland crashes on the first synthetic key.) The program is told only of Weston and Xwayland.
start_weston() {  # [--xwayland]
    command -v weston >/dev/null || skip "weston is not installed"
    unset DISPLAY WAYLAND_DISPLAY WAYLAND_SOCKET
    exec 3>"$work/host-display"
    # -noreset: see start_xvfb in xsession.sh.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    retry 10 test -s "$work/host-display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    host_display=":$(head -n1 "$work/host-display")"

    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    # --idle-time=0: Weston's lock screen would otherwise take the keyboard after five minutes.
    # --debug: the scene graph, where the compositor says where it put each window.
    DISPLAY=$host_display weston --backend=x11-backend.so --use-pixman --socket=wayland-e2e \
        --width=1024 --height=768 --idle-time=0 --debug "$@" >"$work/weston.log" 2>&1 &
    weston_pid=$!
    pids+=("$weston_pid")
    retry 10 weston_started_or_ended || true
    weston_socket_ready || skip "weston did not start: $(tail -n 5 "$work/weston.log")"
    # What a Wayland session tells its programs; Qt on its own would take Wayland from it.
    export WAYLAND_DISPLAY=wayland-e2e XDG_SESSION_TYPE=wayland
    if [ "${1:-}" = --xwayland ]; then
        local display
        display=$(retry 10 xwayland_display) ||
            skip "weston started without Xwayland: $(tail -n 5 "$work/weston.log")"
        export DISPLAY="$display"
    fi
}

# Runs a command on the X server Weston runs on: input to Weston's seat.
host() {
    DISPLAY=$host_display "$@"
}

# The compositor's view of the window titled TITLE, frame and shadow included: "x1 y1 x2 y2".
# Prints nothing while there is no such window.
weston_view() {  # TITLE
    timeout 10 weston-debug scene-graph 2>/dev/null |
        awk -v title="top-level window '$1'" '
            index($0, title) { getline; gsub(/[(),]|->/, " "); print $2, $3, $4, $5; exit }'
}

# Prints the compositor's view of the window titled TITLE (weston_view); false while there is
# no such window.
weston_view_shown() {  # TITLE
    local view
    view=$(weston_view "$1") && [ -n "$view" ] && echo "$view"
}

# Waits up to 20 s for the compositor to show a window titled TITLE; prints its view.
wait_weston_view() {  # TITLE
    retry 20 weston_view_shown "$1"
}

# Moves Weston's pointer to DX DY inside the view of the window titled TITLE (wait_weston_view)
# and waits until the program was told that the pointer is there: a click sent before that
# could land where the pointer was. Needs the program's protocol log (WAYLAND_DEBUG=client in
# $work/program.log); the window must have no shadow, so that its surface starts where its view
# does. Weston's X11 back end moves its pointer by the X pointer's steps, counted from where the
# X pointer last entered its window; when the window was mapped under the X pointer, as it may be
# on a busy machine, the two pointers stay apart by however far Weston's started from it. At the
# screen's corners Weston's pointer stops at the edge with the X pointer, which puts them
# together again.
point_in_view() {  # TITLE DX DY
    local x1 y1 _
    read -r x1 y1 _ < <(weston_view "$1") || return 1
    host xdotool mousemove 0 0 mousemove 1023 767
    for _ in 1 2 3 4 5; do
        host xdotool mousemove $((x1 + $2 + 1)) $((y1 + $3)) mousemove $((x1 + $2)) $((y1 + $3))
        retry 1 pointer_told "$2" "$3" && return 0
    done
    echo "the program was told of the pointer last: $(grep -E 'wl_pointer@[0-9]+\.[a-z]+\(' \
        "$work/program.log" | tail -n 3); Weston shows it at $(host xdotool getmouselocation)" >&2
    return 1
}
# Whether the last position the program was told of the pointer is X Y on one of its surfaces.
pointer_told() {  # X Y
    grep -E 'wl_pointer@[0-9]+\.(enter|motion)\(' "$work/program.log" | tail -n 1 |
        grep -Eq -- " $1\.0+, $2\.0+\)\$"
}
