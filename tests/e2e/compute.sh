#!/usr/bin/env bash
# Uses the program as a person would: Enter, a path typed into the real file dialog, the digest
# box copied with Ctrl+C and compared with independent tools; then a long computation cancelled
# by closing the window, and a normal close with exit code 0.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"

start_x_session
head -c 1000000 /dev/urandom >"$work/some file.bin"
truncate -s 400M "$work/large.bin"
md5=$(openssl dgst -md5 -r "$work/some file.bin" | cut -d' ' -f1 | tr a-f A-F)
md5_nettle=$(nettle-hash -a md5 --raw <"$work/some file.bin" | od -An -tx1 | tr -d ' \n' | tr a-f A-F)
[ "$md5" = "$md5_nettle" ] || fail "openssl and nettle-hash disagree: $md5 / $md5_nettle"

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"

choose_file "$main" "$work/some file.bin" Return
box=$(retry 30 blank_box) || fail "no box with a blank title; windows: $(program_windows)"
copied=$(copy_box_text "$box")
[ "$copied" = "$md5" ] || fail "the digest box says '$copied', openssl and nettle-hash '$md5'"
echo "digest box, blank title: $copied, as openssl and nettle-hash say"
dismiss_box

# MD2 is the first item; over a large file it runs long enough to be cancelled. The focus is
# back on the selected item, MD5, and the arrows select as they move: two steps back.
xdotool windowactivate --sync "$main" key --clearmodifiers Left Left
choose_file "$main" "$work/large.bin" Return
retry 20 reading "$work/large.bin" || fail "the computation did not start reading the file"
close_window "$main"
question=$(wait_window '^Question$') || fail "closing during the computation put no question"
xdotool windowactivate --sync "$question" key --clearmodifiers y
box=$(retry 30 blank_box) || fail "no box after answering Yes"
copied=$(copy_box_text "$box")
[ "$copied" = "Cancelled by the user." ] || fail "after Yes the box says '$copied'"
visible_window '^Orvalis$' >/dev/null || fail "the window closed on Yes"
echo "Yes: '$copied', the window stays open"
dismiss_box

# Idle again: the close goes through at once.
close_and_expect_exit_0 "$main"
echo "closed, exit code 0"
