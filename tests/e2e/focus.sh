#!/usr/bin/env bash
# Starts the program on a private X server, once with the toolkit's own palette and once with
# a dark one from the desktop's Qt settings tool, and checks on screenshots that the keyboard
# focus shows: Tab to Compute changes the button and the item it left, Shift+Tab gives back
# the window it started with, pixel for pixel.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
start_x_session

# Where the controls lie in the client area.
button=75x25+240+11
item=107x19+16+58

# The number of pixels in REGION that differ between two screenshots.
differing() {  # ONE OTHER REGION
    convert "$1" -crop "$3" +repage "$work/one.png"
    convert "$2" -crop "$3" +repage "$work/other.png"
    pixels_differing "$work/one.png" "$work/other.png"
}
# True once REGION differs from the screenshot ONE in at least MIN pixels.
region_changed() {  # WINDOW ONE REGION MIN
    shot "$1" "$work/now.png"
    [ "$(differing "$2" "$work/now.png" "$3")" -ge "$4" ]
}
# True once the window looks exactly as the screenshot ONE.
window_as() {  # WINDOW ONE
    shot "$1" "$work/now.png"
    [ "$(differing "$2" "$work/now.png" 321x130+0+0)" = 0 ]
}
# The mean grey of a screenshot, from 0 (black) to 100 (white).
brightness() {  # FILE
    convert "$1" -colorspace Gray -format '%[fx:int(100*mean)]' info:
}

for palette in light dark; do
    if [ "$palette" = dark ]; then
        mkdir -p "$XDG_CONFIG_HOME/qt6ct"
        printf '%s\n' '[Appearance]' 'custom_palette=true' \
            'color_scheme_path=/usr/share/qt6ct/colors/darker.conf' >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
        export QT_QPA_PLATFORMTHEME=qt6ct
    fi
    start_program "$program"
    window=$(wait_window '^Orvalis$') || fail "$palette: no visible window titled Orvalis"
    retry 10 is_active "$window" || xdotool windowactivate --sync "$window"
    # The window as first drawn, with the focus on the selected item.
    settled "$window" "$work/start.png" || fail "$palette: the window does not come to rest"
    grey=$(brightness "$work/start.png")
    if [ "$palette" = dark ]; then
        [ "$grey" -lt 35 ] || fail "dark: the window is not dark (mean grey $grey of 100)"
    else
        [ "$grey" -gt 65 ] || fail "light: the window is not light (mean grey $grey of 100)"
    fi

    xdotool key --window "$window" Tab
    retry 5 region_changed "$window" "$work/start.png" "$button" 40 ||
        fail "$palette: the focus on Compute does not show ($(differing "$work/start.png" \
            "$work/now.png" "$button") pixels of the button changed)"
    retry 5 region_changed "$window" "$work/start.png" "$item" 20 ||
        fail "$palette: the item still looks focused after Tab"
    echo "$palette (mean grey $grey): Tab changed $(differing "$work/start.png" "$work/now.png" \
        "$button") pixels of Compute and $(differing "$work/start.png" "$work/now.png" \
        "$item") of MD5"

    xdotool key --window "$window" shift+Tab
    retry 5 window_as "$window" "$work/start.png" ||
        fail "$palette: after Shift+Tab the window differs from its start in $(differing \
            "$work/start.png" "$work/now.png" 321x130+0+0) pixels"
    echo "$palette: Shift+Tab gave back the start, pixel for pixel"

    close_and_expect_exit_0 "$window"
done
