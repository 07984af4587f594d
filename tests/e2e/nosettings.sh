#!/usr/bin/env bash
# The program keeps nothing between runs, its file dialog (Qt's own) neither: a session (start,
# two digests, a cancelled dialog, the close) with a fresh home and fresh XDG folders leaves every
# one of them as it was. (That the dialog reads nothing either: tests/ui/tst_dialogs.cpp.)
program=$(readlink -f "$1")
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"

start_x_session
# The program's own home and XDG folders, apart from the window manager's.
home=$work/home
xdg=(XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
    XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
    XDG_RUNTIME_DIR="$home/runtime")
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state"
mkdir -m 0700 "$home/runtime"
# The folder the program starts in, where its dialog first opens, and another one the dialog
# goes to.
mkdir "$work/start" "$work/elsewhere"
printf 'abc' >"$work/elsewhere/abc.txt"
head -c 100000 /dev/urandom >"$work/elsewhere/some file.bin"
md5_of() {  # FILE
    openssl dgst -md5 -r "$1" | cut -d' ' -f1 | tr a-f A-F
}
cd "$work/start"
# Everything in the home changed after this is what a session changed.
touch "$work/before"
# Modification times on a coarse clock: a change in the same tick as the mark would not show.
sleep_until_newer() {
    touch "$work/tick"
    [ "$work/tick" -nt "$work/before" ]
}
retry 5 sleep_until_newer || fail "the clock does not move"

start_program env HOME="$home" "${xdg[@]}" "$program"
main=$(wait_window '^Orvalis$') ||
    fail "no visible window titled Orvalis: $(cat "$work/program.log")"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"

# Expects the box to show FILE's MD5 digest, and answers it.
expect_digest_of() {  # FILE
    local box copied md5
    md5=$(md5_of "$1")
    box=$(retry 30 blank_box) || fail "no box after choosing $1; windows: $(program_windows)"
    copied=$(copy_box_text "$box")
    [ "$copied" = "$md5" ] || fail "for $1 the box says '$copied', openssl '$md5'"
    dismiss_box
}
# The first dialog goes to the other folder (its name, then Enter), and a file is chosen there;
# the second is given a whole path; the third is cancelled.
xdotool windowactivate --sync "$main" key --clearmodifiers Return
dialog=$(wait_window '^Open$') || fail "Enter opened no file dialog"
xdotool windowactivate --sync "$dialog" type --delay 2 "$work/elsewhere"
xdotool key --clearmodifiers Return
xdotool type --delay 2 "some file.bin"
xdotool key --clearmodifiers Return
expect_digest_of "$work/elsewhere/some file.bin"
choose_file "$main" "$work/elsewhere/abc.txt" Return
expect_digest_of "$work/elsewhere/abc.txt"
xdotool windowactivate --sync "$main" key --clearmodifiers Return
dialog=$(wait_window '^Open$') || fail "Enter opened no file dialog"
xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape
retry 10 only_window_left "$main" || fail "the dialog stayed open after Escape"
close_and_expect_exit_0 "$main"

changed=$(find "$home" -newer "$work/before")
[ -z "$changed" ] || fail "the session changed in its home: $changed"
echo "a session of two digests and a cancelled dialog changed nothing in its home or XDG folders"
