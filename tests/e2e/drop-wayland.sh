#!/usr/bin/env bash
# Files dragged onto the window natively on Wayland (Weston, no X server): the tests' own drag
# source (Qt's QDrag over wl_data_device) pressed and moved onto the window with Weston's
# pointer. One local file is computed, its digest as openssl's; two files, and any file while
# the window computes, are refused: the window tells the compositor it takes no type (Qt 6.4
# sends wl_data_offer.accept with an empty one), which is what the drag's cursor shows, and takes
# nothing. Both programs' protocol logs (WAYLAND_DEBUG=client) say what each was told and did.
program=$1 drag_source=$2
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
# shellcheck source=SCRIPTDIR/weston.sh
source "$(dirname "$0")/weston.sh"
# shellcheck disable=SC2119  # no --xwayland: Weston with no X server at all
start_weston
mkdir "$work/files"
head -c 200000 /dev/urandom >"$work/files/some file.bin"
truncate -s 4G "$work/files/long.bin"
md5=$(openssl dgst -md5 -r "$work/files/some file.bin" | cut -d' ' -f1 | tr a-f A-F)
printf 'file://%s\r\n' "$work/files/some%20file.bin" >"$work/one"
printf 'file://%s\r\n' "$work/files/some%20file.bin" "$work/files/long.bin" >"$work/two"
printf 'file://%s\r\n' "$work/files/long.bin" >"$work/long"

export WAYLAND_DEBUG=client
start_program "$program"
wait_weston_view Orvalis >/dev/null || fail "Weston shows no window titled Orvalis"
retry 10 has_keyboard Orvalis || fail "Weston gave the window no keyboard: '$(keyboard_window)' has it"

# The main window's answers to drags so far: one line per wl_data_offer.accept, its type or nil.
answers() {
    sed -nE 's/.*-> wl_data_offer@[0-9]+\.accept\([0-9]+, (.*)\)$/\1/p' "$work/program.log"
}
answer_count() {
    answers | wc -l
}
# Whether the main window has answered ANSWER ("text/uri-list" or nil) since answer AFTER.
answered_since() {  # AFTER ANSWER
    answers | tail -n +$(($1 + 1)) | grep -qxF -- "$2"
}
source_log_has() {  # PATTERN
    grep -qE -- "$1" "$work/source.log"
}
# Whether the source was last told that the pointer is at X Y on its surface.
source_pointer_at() {  # X Y
    grep -E 'wl_pointer@[0-9]+\.(enter|motion)\(' "$work/source.log" | tail -n 1 |
        grep -Eq -- " $1\.0+, $2\.0+\)\$"
}
drag_ended() {
    grep -q '^result ' "$work/source.out"
}
inside() {  # X Y X1 Y1 X2 Y2
    [ "$1" -ge "$3" ] && [ "$1" -lt "$5" ] && [ "$2" -ge "$4" ] && [ "$2" -lt "$6" ]
}

# Drags MIME=FILE... from a new source window onto the main window: waits until the main
# window has answered ANSWER, then releases; leaves the source's output in $work/source.out.
drag_onto_main() {  # ANSWER MIME=FILE...
    local answer=$1 before sx1 sy1 sx2 sy2 ox1 oy1 ox2 oy2 px py tx ty dx dy
    shift
    before=$(answer_count)
    # The source is the test's tool: what Qt leaves behind in it at exit is no finding.
    QT_QPA_PLATFORM=wayland ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$drag_source" "$@" >"$work/source.out" 2>"$work/source.log" &
    source_pid=$!
    pids+=("$source_pid")
    wait_weston_view "drop source" >/dev/null || fail "Weston shows no drag source"
    read -r sx1 sy1 sx2 sy2 < <(weston_view "drop source")
    read -r ox1 oy1 ox2 oy2 < <(weston_view Orvalis)
    # Where Weston put the two windows is its own choice: a point of the source that the main
    # window does not cover, and one of the main window's group of algorithms that the source
    # (on top) does not cover.
    px='' tx=''
    for dy in 60 30 90; do
        for dx in 60 20 100; do
            [ -z "$px" ] && ! inside $((sx1 + dx)) $((sy1 + dy)) "$ox1" "$oy1" "$ox2" "$oy2" &&
                px=$dx py=$dy
        done
    done
    for dy in 50 70 90 110; do
        for dx in 40 100 160 220; do
            [ -z "$tx" ] && ! inside $((ox1 + dx)) $((oy1 + dy)) "$sx1" "$sy1" "$sx2" "$sy2" &&
                tx=$dx ty=$dy
        done
    done
    if [ -z "$px" ] || [ -z "$tx" ]; then
        fail "the source ($sx1 $sy1 $sx2 $sy2) and the window ($ox1 $oy1 $ox2 $oy2) overlap too much"
    fi
    # The two pointers together at the screen's corners (weston.sh), then onto the source.
    host xdotool mousemove 0 0 mousemove 1023 767
    local _
    for _ in 1 2 3 4 5; do
        host xdotool mousemove $((sx1 + px + 1)) $((sy1 + py)) mousemove $((sx1 + px)) $((sy1 + py))
        retry 1 source_pointer_at "$px" "$py" && break
    done
    source_pointer_at "$px" "$py" || fail "the source was never told of the pointer over it"
    host xdotool mousedown 1
    retry 10 source_log_has '-> wl_data_device@[0-9]+\.start_drag\(' || {
        host xdotool mouseup 1
        fail "the press started no drag: $(grep -E 'wl_pointer|data_device' "$work/source.log" | tail -n 4)"
    }
    local step
    for step in 1 2 3 4 5 6 7 8; do
        host xdotool mousemove $((sx1 + px + (ox1 + tx - sx1 - px) * step / 8)) \
            $((sy1 + py + (oy1 + ty - sy1 - py) * step / 8))
    done
    retry 10 answered_since "$before" "$answer" || {
        host xdotool mouseup 1
        fail "the window never answered $answer: $(answers | tail -n +$((before + 1)) | tr '\n' ' ')"
    }
    host xdotool mousemove $((ox1 + tx + 1)) $((oy1 + ty))
    host xdotool mouseup 1
    # The drag's end, as the source reports it: on a busy machine the source was once seen
    # still in its exit 20 s after the drag had ended (its last request xdg_wm_base.destroy).
    retry 20 drag_ended || fail "the drag did not end: $(grep data_ "$work/source.log" | tail -n 4)"
    kill "$source_pid" 2>/dev/null || true
    wait "$source_pid" 2>/dev/null || true
    if [ "$answer" = "\"\"" ]; then
        answered_since "$before" '"text/uri-list"' &&
            fail "the window took the refused drag at one point: $(answers | tail -n +$((before + 1)) | tr '\n' ' ')"
    fi
    return 0
}

# A drop that is taken: the program asks for the list and finishes the drop; the box's text,
# copied to the Wayland clipboard, is openssl's digest.
drag_onto_main '"text/uri-list"' text/uri-list="$work/one"
grep -qx 'result 1' "$work/source.out" || fail "the drop was not taken as a copy: $(cat "$work/source.out")"
grep -qE -- '-> wl_data_offer@[0-9]+\.finish\(\)' "$work/program.log" || fail "the window did not finish the drop"
grep -qE 'wl_data_source@[0-9]+\.dnd_finished\(\)' "$work/source.log" || fail "the source was not told the drop finished"
box_title() {  # the title of the program's latest window: the box's, given the program's name
    grep -o -- '-> xdg_toplevel@[0-9]*\.set_title(".*")' "$work/program.log" | tail -n 1 |
        sed 's/.*set_title("\(.*\)")/\1/'
}
box_shown() {
    [ "$(grep -c -- '-> xdg_toplevel@[0-9]*\.set_title(' "$work/program.log")" -ge 2 ]
}
retry 30 box_shown || fail "no box after the drop"
box_name=$(box_title)
retry 10 has_keyboard "$box_name" || fail "Weston gave the box no keyboard: '$(keyboard_window)' has it"
# Ctrl+C on the box, then what the Wayland clipboard holds, until it holds the digest.
clipboard_is() {  # TEXT
    copied=$(timeout 5 wl-paste --no-newline 2>/dev/null) || true
    [ "$copied" = "$1" ]
}
host xdotool key --clearmodifiers ctrl+c
retry 10 clipboard_is "$md5" || fail "the box says '$copied', openssl '$md5'"
echo "one file (a name with a space): taken as a copy, the drop finished; the box: $copied, as openssl says"
retry 10 has_keyboard "$box_name" || fail "the box did not get the keyboard back"
host xdotool key --clearmodifiers Return
retry 10 has_keyboard Orvalis || fail "the main window did not get the keyboard back"

# Two files: refused all the way, nothing asked for, nothing shown.
titles_before=$(grep -c -- '-> xdg_toplevel@[0-9]*\.set_title(' "$work/program.log")
drag_onto_main "\"\"" text/uri-list="$work/two"
grep -qx 'result 0' "$work/source.out" || fail "two files: the drop was taken: $(cat "$work/source.out")"
[ "$(grep -c -- '-> xdg_toplevel@[0-9]*\.set_title(' "$work/program.log")" = "$titles_before" ] ||
    fail "two files: the refused drop showed a window"
echo "two files: refused all the way (accept with no type), nothing taken"

# During a computation (MD2 over a sparse 4 GiB file): refused, and the computation goes on.
host xdotool key --clearmodifiers Left Left
drag_onto_main '"text/uri-list"' text/uri-list="$work/long"
retry 20 reading "$work/files/long.bin" || fail "the dropped long file is not being read"
drag_onto_main "\"\"" text/uri-list="$work/one"
grep -qx 'result 0' "$work/source.out" || fail "during the computation the drop was taken"
before=$(read_position "$work/files/long.bin")
read_beyond() {  # FILE POSITION
    local pos
    pos=$(read_position "$1") && [ "$pos" -gt "$2" ]
}
retry 10 read_beyond "$work/files/long.bin" "$before" || fail "the computation stopped with the refused drop"
echo "during a computation: refused all the way, the computation goes on"
kill -0 "$program_pid" || fail "the program ended: $(tail -n 20 "$work/program.log")"
