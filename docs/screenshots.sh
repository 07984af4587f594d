#!/bin/bash
# Pictures of the real program for the README: the main window (window.png) and a SHA-512
# digest box in front of it (sha512-box.png), on a private X server (Xvfb) with a window
# manager (openbox). Run after a build:
#   docs/screenshots.sh [PROGRAM] [OUTPUT-FOLDER]
# The screen, the scale and the palette can be chosen to look at the program on other desktops:
#   SCREEN=1920x1080 SCALE=2 PALETTE=dark docs/screenshots.sh build/bin/orvalis /tmp/shots
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "${1:-$here/../build/bin/orvalis}")
out=$(realpath "${2:-$here}")
screen=${SCREEN:-1024x768}
# shellcheck source=SCRIPTDIR/../tests/e2e/xsession.sh
source "$here/../tests/e2e/xsession.sh"
start_x_session
if [ "${SCALE:-1}" != 1 ]; then
    export QT_SCALE_FACTOR=$SCALE
fi
if [ "${PALETTE:-}" = dark ]; then
    # A dark desktop as qt6ct sets one up for Qt programs.
    mkdir -p "$XDG_CONFIG_HOME/qt6ct"
    printf '[Appearance]\ncustom_palette=true\ncolor_scheme_path=%s\nstyle=Fusion\n' \
        /usr/share/qt6ct/colors/darker.conf >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
    export QT_QPA_PLATFORMTHEME=qt6ct
fi
# The SHA-512 test vector of FIPS 180-2: the digest of "abc".
printf abc >"$work/abc.txt"

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"
settled "$main" "$work/main.png" || fail "the window does not come to rest"
import -window root -crop "$(retry 10 outer_frame "$main")" +repage "$out/window.png"

# SHA512 is four items on from MD5, the one selected at start; the file is typed into the dialog.
choose_file "$main" "$work/abc.txt" Down Down Down Down Return
box=$(wait_box "$main") || fail "no digest box appeared"
settled "$box" "$work/box.png" || fail "the box does not come to rest"
settled "$main" "$work/main.png" || fail "the window behind the box does not come to rest"
# The box and the window behind it, with a margin of the desktop around both.
read -r bw bh bx by < <(retry 10 outer_frame "$box" | tr 'x+' '  ')
read -r mw mh mx my < <(outer_frame "$main" | tr 'x+' '  ')
left=$((bx < mx ? bx : mx)) top=$((by < my ? by : my))
right=$((bx + bw > mx + mw ? bx + bw : mx + mw)) bottom=$((by + bh > my + mh ? by + bh : my + mh))
margin=8
left=$((left > margin ? left - margin : 0)) top=$((top > margin ? top - margin : 0))
import -window root -crop "$((right - left + margin))x$((bottom - top + margin))+$left+$top" +repage \
    "$out/sha512-box.png"
echo "wrote $out/window.png and $out/sha512-box.png (screen $screen, scale ${SCALE:-1}, palette ${PALETTE:-default})"
