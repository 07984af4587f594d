#!/usr/bin/env bash
# The program with no display it can reach: a DISPLAY with no server behind it and no Wayland, a
# server that refuses this user, neither variable set, and no compositor on the Wayland socket.
# Each gives one line on stderr that names what was tried and why it failed, exit code 1, and
# no window (the toolkit used to abort with a core). A server that lets the user in shows the
# window, and a platform the user names (offscreen) is not second-guessed.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"

# An X server that wants a cookie: only a client holding it gets in.
: >"$work/server.auth"
: >"$work/client.auth"
: >"$work/none.auth"
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
xauth -q -f "$work/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
exec 3>"$work/display"
Xvfb -displayfd 3 -auth "$work/server.auth" -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
retry 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
live=":$(head -n1 "$work/display")"
xauth -q -f "$work/client.auth" add "$live" MIT-MAGIC-COOKIE-1 "$cookie"
# A display number no server has: Xvfb takes the lowest free ones, so one far above them.
dead=
for number in $(seq 990 999); do
    if [ ! -e "/tmp/.X11-unix/X$number" ] && [ ! -e "/tmp/.X$number-lock" ]; then
        dead=:$number
        break
    fi
done
[ -n "$dead" ] || fail "every display from :990 to :999 is taken"
mkdir -m 700 "$work/runtime"

# Runs the program in an environment with only VARIABLE=VALUE set of those that name a display,
# and expects the one line matching PATTERN, exit code 1, and no window on the live server.
expect_no_display() {  # WHAT PATTERN VARIABLE=VALUE...
    local what=$1 pattern=$2 status=0
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM \
        XAUTHORITY="$work/client.auth" "$@" timeout 20 "$program" \
        >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = 1 ] || fail "$what: exit code $status, not 1; stderr: $(cat "$work/err")"
    if [ "$(wc -l <"$work/err")" != 1 ] || ! grep -Eq "^[^ ]*orvalis: $pattern\$" "$work/err"; then
        fail "$what: stderr is not one line matching '$pattern': $(cat "$work/err")"
    fi
    [ ! -s "$work/out" ] || fail "$what: stdout: $(cat "$work/out")"
    [ -z "$(DISPLAY=$live XAUTHORITY=$work/client.auth xdotool search --name '^Orvalis$' 2>/dev/null)" ] ||
        fail "$what: a window was shown"
    echo "$what: exit code 1, $(cat "$work/err")"
}

nothing='no display to show the window on'
expect_no_display "a DISPLAY with no server, no Wayland" \
    "$nothing: X11: no X server answers on DISPLAY=$dead; Wayland: WAYLAND_DISPLAY is not set" \
    DISPLAY="$dead"
expect_no_display "a server that refuses this user" \
    "$nothing: X11: the X server on DISPLAY=$live refused the connection \(.+\); Wayland: WAYLAND_DISPLAY is not set" \
    DISPLAY="$live" XAUTHORITY="$work/none.auth"
expect_no_display "neither variable set" \
    "$nothing: X11: DISPLAY is not set; Wayland: WAYLAND_DISPLAY is not set"
expect_no_display "no compositor on the Wayland socket either" \
    "$nothing: X11: no X server answers on DISPLAY=$dead; Wayland: no compositor answers on $work/runtime/wayland-gone \(No such file or directory\)" \
    DISPLAY="$dead" WAYLAND_DISPLAY=wayland-gone XDG_RUNTIME_DIR="$work/runtime"

# Started with stderr closed, the program's connection to the server would take its number,
# and the server's reason for the refusal would be written into that connection: the program
# ended by SIGPIPE (141). It ends as it does with a stderr, the line going nowhere.
status=0
env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM DISPLAY="$live" \
    XAUTHORITY="$work/none.auth" timeout 20 "$program" >"$work/out" 2>&- || status=$?
[ "$status" = 1 ] || fail "a server that refuses, stderr closed: exit code $status, not 1"
echo "a server that refuses, stderr closed: exit code 1"

# The server lets the cookie's holder in: the window shows, and closes with exit code 0.
export DISPLAY=$live XAUTHORITY=$work/client.auth HOME=$work XDG_CONFIG_HOME=$work/config \
    XDG_RUNTIME_DIR=$work/runtime
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
retry 10 wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"
start_program env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE "$program"
main=$(wait_window '^Orvalis$') || fail "the server lets us in, yet no window: $(cat "$work/program.log")"
close_and_expect_exit_0 "$main"
[ ! -s "$work/program.log" ] || fail "a working display, yet the program said: $(cat "$work/program.log")"
echo "a server that lets the user in: the window, exit code 0"

# A platform named by the user needs no display: the program goes on to start it.
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE QT_QPA_PLATFORM=offscreen "$program" \
    >"$work/offscreen.log" 2>&1 &
offscreen=$!
pids+=("$offscreen")
offscreen_started() {
    grep -q libqoffscreen "/proc/$offscreen/maps" 2>/dev/null
}
retry 20 offscreen_started ||
    fail "QT_QPA_PLATFORM=offscreen without a display: not started; $(cat "$work/offscreen.log")"
kill "$offscreen"
echo "QT_QPA_PLATFORM=offscreen without a display: the toolkit started on it"
