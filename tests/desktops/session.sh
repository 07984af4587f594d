# Sourced after ../e2e/xsession.sh by the desktop checks: a private Xvfb with the window manager
# of one desktop (openbox, mutter, kwin, xfwm4, i3) and a session bus of its own; or a Wayland
# compositor nested in the Xvfb (mutter-wayland, kwin-wayland, sway-wayland), the program on the
# compositor's Xwayland.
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

# Starts Xvfb (xsession.sh) and keeps it as host_display, the server a nested compositor runs
# in; the desktop's stock settings, not the user's.
start_host() {
    start_xvfb
    host_display=$DISPLAY
    export HOME="$work" XDG_CONFIG_HOME="$work/config"
    mkdir -p "$XDG_CONFIG_HOME"
}

# Runs a command on the Xvfb a compositor is nested in: input to the compositor's seat.
on_host() {
    DISPLAY=$host_display "$@"
}

# Prints what the sed script SCRIPT prints of FILE; false while that is nothing.
logged() {  # SCRIPT FILE
    local found
    found=$(sed -n "$1" "$2") && [ -n "$found" ] && echo "$found"
}

# The Wayland compositor NAME nested in the Xvfb, its socket private to this run; sets
# WAYLAND_DISPLAY, and DISPLAY and XAUTHORITY to the compositor's Xwayland.
start_compositor() {  # NAME
    export XDG_RUNTIME_DIR="$work/runtime" XDG_SESSION_TYPE=wayland
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    case $1 in
        mutter-wayland)
            MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 mutter --nested --wayland \
                --wayland-display=wayland-desktop --sm-disable >"$work/$1.log" 2>&1 &
            pids+=($!)
            local display
            display=$(retry 20 logged 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$work/$1.log") ||
                fail "mutter started no Xwayland: $(tail -n 5 "$work/$1.log")"
            DISPLAY=$display
            export XAUTHORITY
            XAUTHORITY=$(echo "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.*)
            ;;
        kwin-wayland)
            # A plain copy: the installed binary carries a file capability that a sandbox may
            # refuse to run. KWin tells the programs it starts where its Xwayland is.
            cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
            # shellcheck disable=SC2016  # expanded by the script KWin starts
            printf '#!/bin/sh\necho "$DISPLAY" >"%s"\n' "$work/xwayland.tmp" >"$work/tell"
            printf 'mv "%s" "%s"\n' "$work/xwayland.tmp" "$work/xwayland" >>"$work/tell"
            chmod +x "$work/tell"
            "$work/kwin_wayland" --xwayland --x11-display "$DISPLAY" --socket wayland-desktop \
                --width 1024 --height 768 "$work/tell" >"$work/$1.log" 2>&1 &
            pids+=($!)
            retry 20 test -s "$work/xwayland" || fail "KWin started no Xwayland: $(tail -n 5 "$work/$1.log")"
            DISPLAY=$(cat "$work/xwayland")
            unset XAUTHORITY
            ;;
        sway-wayland)
            # sway refuses to run as root: it runs as nobody, who every system has, and who
            # owns the runtime folder for the time of the test.
            local user=nobody
            id "$user" >/dev/null 2>&1 || fail "no user $user to run sway as"
            chmod 755 "$work"
            chown "$user" "$XDG_RUNTIME_DIR"
            # shellcheck disable=SC2016  # expanded by the script sway starts
            # Its Xwayland lets in only its own user, unless told to let in the test's too.
            printf '%s\n' '#!/bin/sh' "xhost +si:localuser:$(id -un)" \
                'echo "$DISPLAY" >"$XDG_RUNTIME_DIR/xwayland.tmp"' \
                'mv "$XDG_RUNTIME_DIR/xwayland.tmp" "$XDG_RUNTIME_DIR/xwayland"' >"$work/tell"
            chmod 755 "$work/tell"
            printf '%s\n' 'xwayland force' 'output * resolution 1024x768' 'bindsym Mod1+F4 kill' \
                "exec $work/tell" >"$work/sway.conf"
            chmod 644 "$work/sway.conf"
            setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups env HOME="$XDG_RUNTIME_DIR" \
                WLR_BACKENDS=x11 WLR_RENDERER=pixman WLR_X11_OUTPUTS=1 WAYLAND_DISPLAY= \
                sway -c "$work/sway.conf" --debug >"$work/$1.log" 2>&1 &
            pids+=($!)
            retry 20 test -s "$XDG_RUNTIME_DIR/xwayland" ||
                fail "sway started no Xwayland: $(grep ERROR "$work/$1.log" | tail -n 5)"
            DISPLAY=$(cat "$XDG_RUNTIME_DIR/xwayland")
            export WAYLAND_DISPLAY
            WAYLAND_DISPLAY=$(logged "s/.*Running compositor on wayland display '\(.*\)'.*/\1/p" "$work/$1.log")
            # sway's own record of its windows, their title bars included (swaymsg).
            export SWAYSOCK
            SWAYSOCK=$(echo "$XDG_RUNTIME_DIR"/sway-ipc.*.sock)
            unset XAUTHORITY
            return
            ;;
        *) fail "no compositor named $1" ;;
    esac
    export DISPLAY WAYLAND_DISPLAY=wayland-desktop
    retry 20 wm_running || fail "$1's X window manager did not start: $(tail -n 5 "$work/$1.log")"
}

# The window manager NAME with its stock settings on a new Xvfb; i3's stock settings ask
# questions on first start, so it gets a small configuration with the usual close key.
start_desktop() {  # NAME
    start_host
    start_session_bus
    local command
    case $1 in
        *-wayland)
            start_compositor "$1"
            return
            ;;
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
