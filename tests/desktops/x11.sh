#!/usr/bin/env bash
# The program as an X11 client on one desktop (session.sh: a window manager on Xvfb, or a
# compositor's Xwayland), driven as a person would: its title in time, its frame
# centred from the first moment on, a maximise refused, the digest and "CreateFile" boxes,
# the focus after Tab, the question on closing during a computation, and a clean exit.
# Screenshots of the screen with the window, and with the digest box, go to SHOTS; WATCH is
# window-watch, which sees every place the window takes.
program=$1 desktop=$2 shots=$3 watch=$4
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
# The frame sway draws round the X window WINDOW, from its own record: the container and the
# title bar above it.
sway_frame() {  # WINDOW
    swaymsg -t get_tree | python3 -c '
import json, sys
def find(node):
    if node.get("window") == int(sys.argv[1]):
        return node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = find(child)
        if found:
            return found
node = find(json.load(sys.stdin))
if not node:
    sys.exit(1)
r, t = node["rect"], node["deco_rect"]
print("%dx%d+%d+%d" % (r["width"], r["height"] + t["height"], r["x"], r["y"] - t["height"]))' "$(($1))"
}
# The outer frame of WINDOW, "widthxheight+left+top": from the extents the window manager
# publishes, from sway's record, or, where there is neither (i3), from its frame window.
frame_of() {  # WINDOW
    outer_frame "$1" && return 0
    [ "$desktop" = sway-wayland ] && { sway_frame "$1"; return; }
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
# Whether this desktop has a gesture by which a person maximises a window (i3 keeps no
# maximised state).
has_maximise_gesture() {
    case $desktop in
        openbox | mutter | mutter-wayland | kwin | kwin-wayland | xfwm4) return 0 ;;
        *) return 1 ;;
    esac
}
# The keys or the gesture by which a person maximises the active window on this desktop.
maximise_gesture() {  # WINDOW
    case $desktop in
        openbox) # a double click on the title bar
            local w h x y fl fr ft fb
            read -r w h x y fl fr ft fb < <(window_frame "$1")
            xdotool mousemove $((x + w / 2)) $((y - ft / 2)) click --repeat 2 --delay 80 1 ;;
        mutter | mutter-wayland) desktop_key super+Up ;;
        kwin | kwin-wayland) desktop_key super+Page_Up ;;
        xfwm4) desktop_key alt+F10 ;;
    esac
}
# Fails unless WINDOW still has its client area of 321 x 130 and no maximised state. sway's X
# window manager writes whatever state a client asks for and leaves the window as it is, so
# there only the size tells.
expect_not_maximised() {  # WINDOW WHAT
    local area state
    area=$(client_area "$1") state=$(xprop -id "$1" _NET_WM_STATE)
    [ "${area% * *}" = "321 130" ] || fail "$2 changed the size: $area"
    [ "$desktop" = sway-wayland ] || ! grep -q MAXIMIZED <<<"$state" ||
        fail "$2 maximised the window: $state"
}


# 1. The window, titled Orvalis, within 5 s of the start, watched from before it exists.
"$watch" Orvalis 1.5 >"$work/places" &
watcher=$!
pids+=("$watcher")
retry 5 grep -qx ready "$work/places" || fail "window-watch did not start"
started=$(now_ms)
# The file dialog opens in the program's working folder, where the test types the files' names
# alone: through a compositor's Xwayland, as natively on Wayland (wayland.sh), the list of
# completions closes between two keys while a typed slash empties it, and a key sent to it
# meanwhile is lost (the dialog then says that no such file exists, in a second "Open").
cd "$work"
start_program "$program"
main=$(retry 5 visible_window '^Orvalis$') || fail "no visible window titled Orvalis within 5 s"
echo "$desktop: the window titled Orvalis after $(($(now_ms) - started)) ms"

# 2. Centred within 2 px from the first moment on: the client area never moves once it is
# viewable (every position the server reports in the next 1.5 s), and the frame the window
# manager puts round it is centred.
wait "$watcher" || true
places=$(sed 1d "$work/places")
read -r seen first_x first_y <<<"$places"
[ "$seen" = appeared ] || fail "window-watch did not see the window appear: $places"
moves=$(grep '^moved' <<<"$places") || moves=
read -r width height x y < <(client_area "$main")
if [ -n "$moves" ] && ! xprop -root _NET_SUPPORTED | grep -q _NET_FRAME_EXTENTS; then
    # A window manager that says nothing of frames (i3) frames the window where it was placed
    # without one; the program puts it right at its first exposure, before it paints. That
    # one move, at once, is all there may be.
    read -r _ moved_x moved_y after <<<"$moves"
    { [ "$(wc -l <<<"$moves")" = 1 ] && [ "$after" -le 100 ] &&
        [ "$x,$y" = "$moved_x,$moved_y" ]; } ||
        fail "the window moved after it appeared at $first_x,$first_y: $(tr '\n' ';' <<<"$moves")"
    echo "$desktop: no frame extents published; appeared at $first_x,$first_y, put right $after ms later"
else
    [ -z "$moves" ] ||
        fail "the window jumped after it appeared at $first_x,$first_y: $(tr '\n' ';' <<<"$moves")"
    [ "$x,$y" = "$first_x,$first_y" ] || fail "the window moved from $first_x,$first_y to $x,$y"
fi
frame=$(retry 5 frame_of "$main") || fail "the window manager put no frame round the window"
[ "$width x $height" = "321 x 130" ] || fail "client area $width x $height, not 321 x 130 as on openbox"
if [ "$desktop" = sway-wayland ]; then
    # sway centres the client area of a floating window, its title bar above, and puts it
    # back there at every request to move it: the frame's top is sway's, not ours.
    xdotool windowmove "$main" 0 0
    sleep 0.5
    read -r _ _ x y < <(client_area "$main")
    [ "$x,$y" = "$first_x,$first_y" ] || fail "sway let the window move to $x,$y"
    centred "$frame" || true
    { [ "$((x - (1024 - width) / 2))" -eq 0 ] && [ "$((y - (768 - height) / 2))" -eq 0 ]; } ||
        fail "the client area at $x,$y is not where sway centres it; frame off by $offset"
else
    centred "$frame" || fail "the frame $frame is off the centre by $offset"
fi
echo "$desktop: client 321 x 130 at $x,$y, frame $frame, off the centre by $offset; then no move"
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

# 4. A maximise request, by EWMH and by the desktop's own gesture, leaves the size alone: the
# server's events are watched for a second after each, for any move or resize of the window.
# Runs CMD with window-watch listening, and fails with WHAT when the window moves or changes its
# size within a second of it; then checks the state the window manager keeps.
watch_unchanged_by() {  # WHAT CMD [ARG...]
    "$watch" Orvalis 1 >"$work/watched" &
    local watcher=$!
    pids+=("$watcher")
    retry 5 grep -q '^appeared' "$work/watched" || fail "window-watch did not find the window"
    "${@:2}"
    wait "$watcher" || true
    ! grep -Eq '^(moved|resized)' "$work/watched" ||
        fail "$1 changed the window: $(grep -E '^(moved|resized)' "$work/watched" | tr '\n' ';')"
    expect_not_maximised "$main" "$1"
}
watch_unchanged_by "_NET_WM_STATE's maximise" wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
gesture="no maximise gesture"
if has_maximise_gesture && xdotool windowactivate --sync "$main"; then
    watch_unchanged_by "the desktop's maximise gesture" maximise_gesture "$main"
    gesture="nor the desktop's gesture"
fi
frame_now=$(frame_of "$main")
[ "$frame_now" = "$frame" ] || fail "the maximise requests moved the frame from $frame to $frame_now"
echo "$desktop: _NET_WM_STATE's maximise left it 321 x 130 at its place, $gesture"

# 5. Enter, a typed path, Enter: a box with a blank title that copies the digest.
retry 10 is_active "$main" || xdotool windowactivate --sync "$main"
choose_file "$main" "some file.bin" Return
box=$(retry 30 blank_box) || fail "no box with a blank title; windows: $(program_windows)"
copied=$(copy_box_text "$box")
[ "$copied" = "$md5" ] || fail "the digest box says '$copied', openssl '$md5'"
sleep 0.3
on_host import -window root "$shots/box.png"
echo "$desktop: digest box with a blank title: $copied, as openssl says"
dismiss_box

# 6. A file that cannot be opened: a box titled CreateFile.
choose_file "$main" socket Return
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
