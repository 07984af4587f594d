# Sourced after ../e2e/xsession.sh by the desktop checks: a private Xvfb with the window manager
# of one desktop (openbox, mutter, kwin, xfwm4, i3) and a session bus of its own.
# shellcheck shell=bash
: "${work:?session.sh is sourced after xsession.sh}"

# Starts a session bus that knows DISPLAY, as a desktop's login starts it: KWin's shortcuts
# helper is started through the bus and binds Alt+F4 only on the display the bus names.
start_session_bus() {
    local address
    address=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$work/dbus.pid") ||
        fail "no session bus"
    pids+=("$(cat "$work/dbus.pid")")
    export DBUS_SESSION_BUS_ADDRESS=$address
}

# The window manager NAME with its stock settings on a new Xvfb; i3's stock settings ask
# questions on first start, so it gets a small configuration with the usual close key.
start_desktop() {  # NAME
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen:-1024x768}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    exec 3>&-
    retry 10 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY HOME="$work" XDG_CONFIG_HOME="$work/config"
    mkdir -p "$XDG_CONFIG_HOME"
    start_session_bus
    local command
    case $1 in
        openbox) command=(openbox) ;;
        mutter) command=(mutter --x11 --replace --sm-disable) ;;
        kwin) command=(kwin_x11 --replace) ;;
        xfwm4) command=(xfwm4 --replace --compositor=off) ;;
        i3)
            printf '%s\n' 'font pango:DejaVu Sans 8' 'bindsym Mod1+F4 kill' \
                'bindsym Mod1+Shift+q kill' >"$work/i3.conf"
            command=(i3 -c "$work/i3.conf")
            ;;
        *) fail "no desktop named $1" ;;
    esac
    "${command[@]}" >"$work/$1.log" 2>&1 &
    pids+=($!)
    retry 20 wm_running || fail "$1 did not start: $(tail -n 5 "$work/$1.log")"
}
