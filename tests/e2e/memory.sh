#!/usr/bin/env bash
# What the program keeps over many computations through the real window on a real X server: 300
# MD5 digests, each through the file dialog, its box copied by Ctrl+C and closed by Enter. After
# the first ten (what the toolkit fills once: fonts, the dialog's icons, the clipboard), the
# resident memory must stay within a mebibyte.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
# A sanitizer's quarantine keeps what is freed resident: nothing to measure there.
if ldd "$program" | grep -q -E 'lib(a|t)san'; then
    echo "a sanitizer's build: skipped"
    exit 77
fi
start_x_session
printf abc >"$work/abc"
digest=900150983CD24FB0D6963F7D28E17F72

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"

resident_kib() {
    awk '/^VmRSS:/ {print $2}' "/proc/$program_pid/status"
}

# COUNT computations; the last one's copy must be the digest.
compute() {  # COUNT
    local i box copied
    for ((i = 1; i <= $1; i++)); do
        choose_file "$main" "$work/abc" Return
        box=$(wait_box "$main") || fail "no box appeared in computation $i"
        xdotool windowactivate --sync "$box"
        copied=$(copied_by xdotool key --clearmodifiers ctrl+c)
        [ "$copied" = "$digest" ] || fail "computation $i: Ctrl+C copied '$copied', not $digest"
        dismiss_box
    done
}

compute 10
after10=$(resident_kib)
compute 290
after300=$(resident_kib)
echo "resident: $after10 KiB after 10 computations, $after300 KiB after 300"
((after300 - after10 < 1024)) || fail "300 computations kept $((after300 - after10)) KiB more than 10"
close_and_expect_exit_0 "$main"
