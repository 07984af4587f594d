#!/usr/bin/env bash
# The desktop's own file dialog, where the platform theme brings one: with Qt's GTK theme (as Qt
# takes it on GNOME) Enter opens GTK's file chooser, not Qt's dialog. A path typed into its
# location field (Ctrl+L) and Enter give the digest that openssl gives; Escape chooses nothing.
# The chooser has the title Qt's own dialog has, in English and, in German, in Qt's German (as
# e2e.language reads Qt's dialog); the locales are made by the test run, in LOCALES.
# What the session changed in its home is the desktop's alone: GTK's list of recent files and
# its own settings, which it keeps through dconf over the session bus. The test runs on a
# session bus of its own.
program=$1
locales=$2
if [ -z "${ORVALIS_OWN_SESSION_BUS:-}" ]; then
    exec env ORVALIS_OWN_SESSION_BUS=1 dbus-run-session -- bash "$0" "$@"
fi
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"

start_x_session
# The services the bus starts (dconf's) keep their files in the test's home too.
mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR XDG_DATA_HOME \
    XDG_CACHE_HOME || fail "the session bus takes no environment"
mkdir "$work/files"
head -c 1000000 /dev/urandom >"$work/files/some file.bin"
utf8_name=$'f\xc3\xafl\xc3\xa9 \xd0\xb6.txt'
printf 'abc' >"$work/files/$utf8_name"

# The letters beyond ASCII on keys of their own from the start: a letter that xdotool maps to a
# key only as it types it often went missing from GTK's field.
xmodmap -e "keycode 200 = idiaeresis Idiaeresis" -e "keycode 201 = eacute Eacute" \
    -e "keycode 202 = Cyrillic_zhe Cyrillic_ZHE"

export QT_QPA_PLATFORMTHEME=gtk3
touch "$work/before"
start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"

# Prints the id of the program's visible GTK file chooser, if it shows one.
gtk_chooser() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -qF '"GtkFileChooserDialog"' &&
            echo "$id" && return 0
    done
    return 1
}
chooser_gone() {  # WINDOW
    ! window_viewable "$1"
}
# Enter on the main window; prints the chooser's id once it has the keyboard, and fails unless
# it is titled TITLE ("Open" unless given).
open_chooser() {  # [TITLE]
    xdotool windowactivate --sync "$main" key --clearmodifiers Return
    local chooser title
    chooser=$(retry 20 gtk_chooser) ||
        fail "Enter opened no GTK file chooser; windows: $(program_windows)"
    retry 10 is_active "$chooser" || fail "the chooser never got the keyboard focus"
    title=$(LC_ALL=C.UTF-8 xprop -id "$chooser" -notype _NET_WM_NAME |
        sed 's/^_NET_WM_NAME = //; s/^"//; s/"$//')
    [ "$title" = "${1:-Open}" ] || fail "the chooser is titled '$title', not '${1:-Open}'"
    echo "$chooser"
}

# MD5, the item selected at the start, of files whose names hold spaces, and UTF-8 beyond ASCII.
for file in "$work/files/some file.bin" "$work/files/$utf8_name"; do
    md5=$(openssl dgst -md5 -r "$file" | cut -d' ' -f1 | tr a-f A-F)
    chooser=$(open_chooser)
    xdotool key --clearmodifiers ctrl+l
    xdotool type --delay 5 "$file"
    xdotool key --clearmodifiers Return
    retry 10 chooser_gone "$chooser" || fail "the chooser stayed open after Enter on $file"
    box=$(retry 30 blank_box) ||
        fail "no box after choosing $file; windows: $(program_windows); the box says:" \
            "$(other=$(visible_box "$main") && copy_box_text "$other")"
    copied=$(copy_box_text "$box")
    [ "$copied" = "$md5" ] || fail "for $file the box says '$copied', openssl '$md5'"
    echo "through GTK's chooser: ${file##*/}: $copied, as openssl says"
    dismiss_box
done

# Escape in the chooser: nothing chosen, nothing computed.
chooser=$(open_chooser)
xdotool key --clearmodifiers Escape
retry 10 chooser_gone "$chooser" || fail "the chooser stayed open after Escape"
retry 10 is_active "$main" || fail "the main window did not get the focus back after Escape"
only_window_left "$main" || fail "after Escape the program shows: $(program_windows)"
echo "Escape in GTK's chooser: no box, the window idle"

close_and_expect_exit_0 "$main"
echo "closed, exit code 0"

# In German, the chooser's title is Qt's German word.
start_program env LOCPATH="$locales" LANG=de_DE.UTF-8 "$program"
main=$(wait_window '^Orvalis$') || fail "de_DE.UTF-8: no visible window titled Orvalis"
retry 10 is_active "$main" || fail "de_DE.UTF-8: the window never got the keyboard focus"
chooser=$(open_chooser Öffnen)
xdotool key --clearmodifiers Escape
retry 10 chooser_gone "$chooser" || fail "de_DE.UTF-8: the chooser stayed open after Escape"
close_and_expect_exit_0 "$main"
echo "de_DE.UTF-8: the chooser is titled 'Öffnen'"

changed=$(cd "$work" && find . -type f -newer before ! -path ./program.log \
    ! -path ./data/recently-used.xbel ! -path './cache/dconf/*' ! -path './config/dconf/*' \
    ! -path './runtime/*')
[ -z "$changed" ] || fail "the session changed more than the desktop's files: $changed"
echo "files the session changed: $(cd "$work" && find . -type f -newer before ! -path ./program.log \
    ! -path './runtime/*' | sort | tr '\n' ' ')"
