#!/usr/bin/env bash
# The program as an X11 client on one desktop (session.sh: a window manager on Xvfb, or a
# compositor's Xwayland), driven as a person would: its title in time, its frame
# centred from the first moment on, a maximise refused, the digest and "CreateFile" boxes,
# the focus after Tab, the question on closing during a computation, and a clean exit.
# Screenshots of the screen with the window, and with the digest box, go to SHOTS.
program=$1 desktop=$2 shots=$3
here=$(dirname "$0")
# shellcheck source=SCRIPTDIR/../e2e/xsession.sh
source "$here/../e2e/xsession.sh"
# shellcheck source=SCRIPTDIR/session.sh
source "$here/session.sh"
mkdir -p "$shots"
start_desktop "$desktop"

head -c 1000000 /dev/urandom >"$work/some file.bin"
truncate -s 2G "$work/large.bin"
md5=$(openssl dgst -md5 -r "$work/some file.bin" | cut -d' ' -f1 | tr a-f A-F)
# Opening a socket fails even for root, who may read a file without read permission.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/socket"

# Keys the desktop takes for itself go to its own seat: on a nested compositor that is the
# Xvfb it runs in, not its Xwayland.
desktop_key() {  # KEY...
    on_host xdotool key --clearmodifiers "$@"
}
# Closes the window as Alt+F4 does for a person (xsession.sh's, with the key to the desktop).
close_window() {  # WINDOW
    xdotool windowactivate --sync "$1" && desktop_key alt+F4
}

# The child of the root that holds WINDOW: the window manager's frame window.
frame_window() {  # WINDOW
    local id=$1 info parent root
    while info=$(xwininfo -id "$id" -tree 2>/dev/null); do
        root=$(sed -n 's/^  Root window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")
        parent=$(sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$info")
        if [ -z "$parent" ] || [ "$parent" = "$root" ]; then
            echo "$id"
            return 0
        fi
        id=$parent
    done
    return 1
}
# The outer frame of WINDOW, "widthxheight+left+top": from the extents the window manager
# publishes, or, where it publishes none (i3), its frame window.
frame_of() {  # WINDOW
    outer_frame "$1" && return 0
    local frame w h x y
    frame=$(frame_window "$1") && [ "$frame" != "$1" ] || return 1
    read -r w h x y < <(client_area "$frame") && echo "${w}x$h+$x+$y"
}
# Whether the frame "widthxheight+left+top" is centred on the 1024 x 768 screen within 2 px.
centred() {  # GEOMETRY
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    local dx=$((x - (1024 - w) / 2)) dy=$((y - (768 - h) / 2))
    offset="$dx,$dy"
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}
# The keys or the gesture by which a person maximises the active window on this desktop;
# false where it has none (i3 keeps no maximised state).
maximise_gesture() {  # WINDOW
    case $desktop in
        openbox) # a double click on the title bar
            local w h x y fl fr ft fb
            read -r w h x y fl fr ft fb < <(window_frame "$1")
            xdotool mousemove $((x + w / 2)) $((y - ft / 2)) click --repeat 2 --delay 80 1 ;;
        mutter | mutter-wayland) desktop_key super+Up ;;
        kwin | kwin-wayland) desktop_key super+Page_Up ;;
        xfwm4) desktop_key alt+F10 ;;
        *) return 1 ;;
    esac
}
# Fails unless WINDOW still has its client area of 321 x 130 and no maximised state.
expect_not_maximised() {  # WINDOW WHAT
    local area state
    area=$(client_area "$1") state=$(xprop -id "$1" _NET_WM_STATE)
    [ "${area% * *}" = "321 130" ] || fail "$2 changed the size: $area"
    ! grep -q MAXIMIZED <<<"$state" || fail "$2 maximised the window: $state"
}


# 1. The window, titled Orvalis, within 5 s of the start.
started=${EPOCHREALTIME//[.,]/}
start_program "$program"
main=$(retry 5 visible_window '^Orvalis$') || fail "no visible window titled Orvalis within 5 s"
echo "$desktop: the window titled Orvalis after $(((${EPOCHREALTIME//[.,]/} - started) / 1000)) ms"

# 2. Centred within 2 px from the first look on: the client never moves once it is on screen,
# and its frame, once the window manager has put one round it, is centred.
read -r _ _ first_x first_y < <(client_area "$main")
end=$((${EPOCHREALTIME//[.,]/} + 1500000)) frame=
while ((${EPOCHREALTIME//[.,]/} < end)); do
    read -r width height x y < <(client_area "$main")
    [ "$x,$y" = "$first_x,$first_y" ] ||
        fail "the window jumped from $first_x,$first_y to $x,$y after it appeared"
    frame=$(frame_of "$main") || frame=
done
[ -n "$frame" ] || fail "the window manager put no frame round the window"
[ "$width x $height" = "321 x 130" ] || fail "client area $width x $height, not 321 x 130 as on openbox"
centred "$frame" || fail "the frame $frame is off the centre by $offset"
echo "$desktop: client 321 x 130 at $x,$y, frame $frame, off the centre by $offset; no move after it appeared"
retry 10 is_active "$main" || xdotool windowactivate --sync "$main"
settled "$main" "$work/start.png" || fail "the window does not come to rest"
on_host import -window root "$shots/window.png"

# 3. The focus after Tab shows on Compute (where focus.sh finds the button), and Shift+Tab
# gives the selected item back.
region_differs() {  # ONE OTHER REGION MIN
    convert "$1" -crop "$3" +repage "$work/one.png"
    convert "$2" -crop "$3" +repage "$work/other.png"
    [ "$(pixels_differing "$work/one.png" "$work/other.png")" -ge "$4" ]
}
focus_on_compute() {
    shot "$main" "$work/now.png" && region_differs "$work/start.png" "$work/now.png" 75x25+240+11 40
}
looks_as_start() {
    shot "$main" "$work/now.png" && [ "$(pixels_differing "$work/start.png" "$work/now.png")" = 0 ]
}
xdotool windowactivate --sync "$main" key --clearmodifiers Tab
retry 5 focus_on_compute || fail "Tab: no focus shows on Compute"
xdotool key --clearmodifiers shift+Tab
retry 5 looks_as_start || fail "Shift+Tab did not give the start back"
echo "$desktop: Tab shows the focus on Compute"

# 4. A maximise request, by EWMH and by the desktop's own gesture, leaves the size alone.
wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
sleep 1
expect_not_maximised "$main" "_NET_WM_STATE's maximise"
gesture="no maximise gesture"
if xdotool windowactivate --sync "$main" && maximise_gesture "$main"; then
    sleep 1
    expect_not_maximised "$main" "the desktop's maximise gesture"
    gesture="nor the desktop's gesture"
fi
frame_now=$(frame_of "$main")
[ "$frame_now" = "$frame" ] || fail "the maximise requests moved the frame from $frame to $frame_now"
echo "$desktop: _NET_WM_STATE's maximise left it 321 x 130 at its place, $gesture"

# 5. Enter, a typed path, Enter: a box with a blank title that copies the digest.
retry 10 is_active "$main" || xdotool windowactivate --sync "$main"
choose_file "$main" "$work/some file.bin" Return
box=$(retry 30 blank_box) || fail "no box with a blank title; windows: $(program_windows)"
copied=$(copy_box_text "$box")
[ "$copied" = "$md5" ] || fail "the digest box says '$copied', openssl '$md5'"
sleep 0.3
on_host import -window root "$shots/box.png"
echo "$desktop: digest box with a blank title: $copied, as openssl says"
dismiss_box

# 6. A file that cannot be opened: a box titled CreateFile.
choose_file "$main" "$work/socket" Return
createfile_box() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        [ "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null)" = '_NET_WM_NAME(UTF8_STRING) = "CreateFile"' ] &&
            echo "$id" && return 0
    done
    return 1
}
box=$(retry 30 createfile_box) || fail "no box titled CreateFile; windows: $(program_windows)"
echo "$desktop: a socket chosen gives the box titled CreateFile"
xdotool windowactivate --sync "$box"
dismiss_box

# 7. Closing during a long computation asks; Yes cancels it and the window stays.
cancel_by_closing "$work/large.bin"
echo "$desktop: closing during MD2 of 2 GiB asked; Yes: 'Cancelled by the user.', the window stays"
dismiss_box

# 8. Closed when idle, by the desktop's close key: exit code 0.
close_and_expect_exit_0 "$main"
echo "$desktop: closed with Alt+F4, exit code 0"
