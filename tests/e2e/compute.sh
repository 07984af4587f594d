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

# A long computation, cancelled by closing the window.
cancel_by_closing "$work/large.bin"
echo "Yes: 'Cancelled by the user.', the window stays open"
dismiss_box

# Idle again: the close goes through at once.
close_and_expect_exit_0 "$main"
echo "closed, exit code 0"
