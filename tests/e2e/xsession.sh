# Sourced by the end-to-end tests: a private X server with a window manager, the program
# started on it, and ways to find its windows. Sets DISPLAY, work, program_pid; cleans up on exit.
set -u
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A display number of the server's own choosing, so parallel runs cannot collide.
start_x_session() {
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"

    # The window manager with its stock settings, not the user's.
    export HOME="$work" XDG_CONFIG_HOME="$work/config"
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"
}

start_program() {  # PROGRAM
    unset QT_QPA_PLATFORM
    "$1" >"$work/program.log" 2>&1 &
    program_pid=$!
    pids+=($program_pid)
}

# Prints the id of a visible window whose name matches the pattern, waiting up to 20 s.
wait_window() {  # NAME-REGEX
    local id
    for _ in $(seq 200); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# Closes the window through the window manager, as Alt+F4 does for a person.
close_window() {  # WINDOW
    xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4
}

# Waits for the program to end and fails unless it ended with exit code 0.
expect_exit_0() {
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$program_pid" 2>/dev/null && fail "still running 10 s after the close"
    wait "$program_pid"
    local status=$?
    [ "$status" -eq 0 ] || fail "exit code $status; output: $(cat "$work/program.log")"
}
