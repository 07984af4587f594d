#!/bin/bash
# A SHA-512 digest box on a real screen: every one of its 128 digits on screen, the whole box on
# the screen, and what Ctrl+C copies the digest that openssl computes; the box offers neither
# minimise nor maximise. Arguments after the program: the screen's size, Qt's scale factor and
# the desktop's font size in points (0: Qt's default), e.g. 1024x768 2 0.
program=$1
screen=$2
scale=$3
points=$4
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
start_x_session
if [ "$scale" != 1 ]; then
    export QT_SCALE_FACTOR=$scale
fi
if [ "$points" != 0 ]; then
    # The desktop's font as a Qt desktop without a full environment sets it: qt6ct's settings.
    mkdir -p "$XDG_CONFIG_HOME/qt6ct"
    printf '[Fonts]\ngeneral="DejaVu Sans,%s,-1,5,400,0,0,0,0,0,0,0,0,0,0,1"\n' "$points" \
        >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
    export QT_QPA_PLATFORMTHEME=qt6ct
fi
head -c 100000 /dev/urandom >"$work/some file.bin"
sha512=$(openssl dgst -sha512 -r "$work/some file.bin" | cut -d' ' -f1 | tr a-f A-F)

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"
# SHA512 is four items on from MD5, the one selected at start.
choose_file "$main" "$work/some file.bin" Down Down Down Down Return
box=$(wait_box "$main") || fail "no digest box appeared"
settled "$box" "$work/box.png" || fail "the box does not come to rest"

# The whole box, frame included, on the screen.
read -r width height left top fl fr ft fb < <(retry 10 window_frame "$box") ||
    fail "the window manager set no frame extents on the box"
screen_width=${screen%x*} screen_height=${screen#*x}
((left - fl >= 0 && top - ft >= 0 && left + width + fr <= screen_width &&
    top + height + fb <= screen_height)) ||
    fail "the box, framed, spans $((left - fl)),$((top - ft)) to $((left + width + fr)),$((top + height + fb)) on a ${screen} screen"
echo "box ${width}x$height at $left,$top, frame included on the ${screen} screen"

# Every digit on screen, counted in the box's picture.
read -r digits rows < <(digit_lines "$work/box.png" | awk '{ n += $5 } END { print n + 0, NR }')
[ "$digits" -eq 128 ] || {
    cp "$work/box.png" "${TMPDIR:-/tmp}/orvalis-digits-$screen-$scale-$points.png"
    fail "$digits of 128 digits on screen in $rows lines (picture kept in ${TMPDIR:-/tmp})"
}
echo "all 128 digits on screen, in $rows lines"

copied=$(copied_by xdotool windowactivate --sync "$box" key --clearmodifiers ctrl+c)
[ "$copied" = "$sha512" ] || fail "Ctrl+C copied '$copied', openssl says '$sha512'"
echo "Ctrl+C copies the digest openssl computes"

# What the box asks of the window manager (Motif hints: flags, functions, decorations), and what
# the window manager then allows.
read -r _ functions decorations _ < <(xprop -id "$box" _MOTIF_WM_HINTS | sed -n 's/.*= //; s/,//gp')
((functions & 0x1)) && fail "the box asks for every window function: $functions"
((functions & 0x18)) && fail "the box asks to be minimised or maximised: functions $functions"
((functions & 0x20)) || fail "the box cannot be closed: functions $functions"
((decorations & 0x61)) && fail "the box asks for minimise or maximise buttons: decorations $decorations"
actions=$(xprop -id "$box" _NET_WM_ALLOWED_ACTIONS)
grep -Eq 'MAXIMIZE|RESIZE' <<<"$actions" && fail "the box can be maximised or resized: $actions"
echo "the box asks for move and close only (Motif functions $functions, decorations $decorations)"
