#!/usr/bin/env bash
# What a person copies out of the digest box after using the mouse on it, on a real X server: a
# single click, a double click, a drag over part of the digits and a right click, each followed
# by a copy, in a SHA-256 box (one line) and a SHA-512 box (two lines); against openssl. What a
# double click or a drag selects is also what a middle click pastes (PRIMARY), as a copy gives
# it: the digits without the box's line breaks.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
start_x_session
head -c 100000 /dev/urandom >"$work/some file.bin"

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"

press_copy() {
    xdotool key --clearmodifiers ctrl+c
}

# The box's menu on the digits, then its Copy by the menu's own access key.
menu_copy() {
    xdotool mousemove --window "$box" "$x" "$y" click 3
    retry 10 menu_shown || fail "a right click on the digits showed no menu"
    xdotool key c
}
# A popup is the one window of the program's that the window manager does not manage.
menu_shown() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}

# Prints what a middle click would paste (the PRIMARY selection); false while that is empty.
primary_text() {
    local text
    text=$(xclip -o -selection primary 2>/dev/null) && [ -n "$text" ] && printf '%s' "$text"
}

# Empties PRIMARY, runs CMD (the mouse's selecting), and prints what PRIMARY then holds, read
# until the program has set it however slowly a busy machine answers (20 s).
selected_by() {  # CMD [ARG...]
    printf '' | xclip -i -selection primary >/dev/null 2>&1
    "$@" || fail "could not run $*"
    retry 20 primary_text || true
}

# Drags the mouse with its left button held from X1,Y1 to X2,Y2 in the box, by way of the middle.
drag() {  # X1 Y1 X2 Y2
    xdotool mousemove --window "$box" "$1" "$2" mousedown 1
    xdotool mousemove --window "$box" "$((($1 + $3) / 2))" "$((($2 + $4) / 2))"
    xdotool mousemove --window "$box" "$3" "$4" mouseup 1
}

double_click() {  # X Y
    xdotool mousemove --window "$box" "$1" "$2" click --repeat 2 --delay 80 1
}

# Whether TEXT is the start of the digest, shorter than its first line.
# shellcheck disable=SC2154  # digest and count are check_box's
is_part() {  # TEXT
    [ -n "$1" ] && [ "${digest#"$1"}" != "$digest" ] && ((${#1} < count))
}

# Computes ALGORITHM (KEYS select it from MD5) and checks every way of copying from its box,
# whose digits must stand in LINES lines.
check_box() {  # ALGORITHM LINES KEY...
    local digest lines copied selected left right top bottom count
    digest=$(openssl dgst "-$1" -r "$work/some file.bin" | cut -d' ' -f1 | tr a-f A-F)
    choose_file "$main" "$work/some file.bin" "${@:3}" Return
    box=$(wait_box "$main") || fail "no $1 box appeared"
    settled "$box" "$work/box.png" || fail "the $1 box does not come to rest"
    lines=$(digit_lines "$work/box.png")
    [ "$(wc -l <<<"$lines")" = "$2" ] || fail "the $1 digest stands in $(wc -l <<<"$lines") lines, not $2: $lines"
    read -r top bottom left right count < <(head -n1 <<<"$lines")
    x=$((left + 1)) y=$(((top + bottom) / 2))

    xdotool mousemove --window "$box" "$x" "$y" click 1
    copied=$(copied_by press_copy)
    [ "$copied" = "$digest" ] || fail "$1: a click on the digits, then Ctrl+C copied '$copied', openssl says '$digest'"
    copied=$(copied_by menu_copy)
    [ "$copied" = "$digest" ] || fail "$1: the menu's Copy copied '$copied', openssl says '$digest'"
    echo "$1: a click, then Ctrl+C or the menu's Copy: the whole digest"

    # From the first digit's left edge to about the middle of the first line.
    selected=$(selected_by drag "$left" "$y" "$((left + (right - left) / 2))" "$y")
    is_part "$selected" || fail "$1: a drag over half the first line set PRIMARY to '$selected' of '$digest'"
    copied=$(copied_by press_copy)
    is_part "$copied" || fail "$1: a drag over half the first line, then Ctrl+C copied '$copied' of '$digest'"
    [ "$selected" = "$copied" ] || fail "$1: after the drag PRIMARY holds '$selected', Ctrl+C copied '$copied'"
    copied=$(copied_by menu_copy)
    is_part "$copied" || fail "$1: after the drag the menu's Copy copied '$copied' of '$digest'"
    echo "$1: a drag over half the first line, then Ctrl+C, the menu's Copy or PRIMARY: its ${#copied} digits"
    if (($2 > 1)); then
        # From the middle of the first line to the end of the second, across the box's break,
        # after a click that leaves nothing selected: a press on the selection would drag it.
        xdotool mousemove --window "$box" "$x" "$y" click 1
        local top2 bottom2 right2
        read -r top2 bottom2 _ right2 _ < <(sed -n 2p <<<"$lines")
        selected=$(selected_by drag "$((left + (right - left) / 2))" "$y" "$((right2 + 2))" \
            "$(((top2 + bottom2) / 2))")
        [[ $selected != *$'\n'* && $digest == *"$selected" && ${#selected} -gt $((count / 2)) ]] ||
            fail "$1: a drag across the two lines set PRIMARY to '$selected' of '$digest'"
        echo "$1: a drag across the two lines, PRIMARY: its last ${#selected} digits, no line break"
    fi
    # Last: a press right after a double click would be a triple click.
    selected=$(selected_by double_click "$((left + (right - left) / 2))" "$y")
    [ "$selected" = "$digest" ] || fail "$1: a double click on the first line set PRIMARY to '$selected', openssl says '$digest'"
    copied=$(copied_by press_copy)
    [ "$copied" = "$digest" ] || fail "$1: a double click on the first line, then Ctrl+C copied '$copied', openssl says '$digest'"
    echo "$1: a double click on the first line, then Ctrl+C or PRIMARY: the whole digest"
    dismiss_box
}

# SHA256 is two items on from MD5, SHA512 two more; the focus stays on the item last chosen.
check_box sha256 1 Down Down
check_box sha512 2 Down Down
close_and_expect_exit_0 "$main"
