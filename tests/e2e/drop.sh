#!/usr/bin/env bash
# Files dragged onto the window as from a file manager: a drag source of the tests' own (Qt's
# QDrag over XDND) pressed and moved onto the window with xdotool. One local file is computed
# as one chosen in the dialog, its digest as openssl's; every other drag, and any drag while
# the window computes or shows a box or the dialog, is told no (XDND's status, which is what
# the drag's cursor shows), takes nothing, and leaves the window idle and as it was.
program=$1 drag_source=$2
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"

start_x_session
mkdir "$work/files" "$work/files/a folder"
head -c 300000 /dev/urandom >"$work/files/some file.bin"
# A name that is not UTF-8 (Latin-1 "café"), as older file systems hold them.
name_latin1=$(printf 'caf\351.bin')
head -c 70000 /dev/urandom >"$work/files/$name_latin1"
truncate -s 4G "$work/files/long.bin"
md5_of() { openssl dgst -md5 -r "$1" | cut -d' ' -f1 | tr a-f A-F; }

# The file URI of PATH as a file manager writes it: every byte but the unreserved ones and '/'
# escaped, so a name that is not UTF-8 keeps its bytes.
file_uri() {  # PATH
    local LC_ALL=C byte uri=file:// i
    for ((i = 0; i < ${#1}; i++)); do
        byte=${1:i:1}
        case $byte in
            [A-Za-z0-9/._~-]) uri+=$byte ;;
            *) uri+=$(printf '%%%02X' "'$byte") ;;
        esac
    done
    printf '%s' "$uri"
}
# Writes a text/uri-list of the URIs into FILE.
uri_list() {  # FILE URI...
    local file=$1
    shift
    printf '%s\r\n' "$@" >"$file"
}

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"

# The point of the main window the drags end at: over the algorithms' group, inside the window.
drop_point() {
    local w h x y
    read -r w h x y < <(client_area "$main") || return 1
    echo "$((x + 60)) $((y + 50))"
}
source_ended() {
    ! kill -0 "$source_pid" 2>/dev/null
}
# The source told that the main window refuses, or accepts (ANSWER), the drag there.
main_answered() {  # ANSWER
    grep -qx "status $main $1" "$work/source.out"
}

# One more motion over X Y, then whether the main window has answered ANSWER: every motion is
# a position that the window answers.
answered_after_motion() {  # ANSWER X Y
    xdotool mousemove $(($2 + motions % 2)) "$3"
    motions=$((motions + 1))
    main_answered "$1"
}

# Drags from a new source window carrying MIME=FILE... onto the main window; waits until the
# main window has answered ANSWER (accept or refuse) and, with AT_DROP set, runs it there (a
# screenshot); then releases. Leaves the source's output in $work/source.out.
drag_onto_main() {  # ANSWER MIME=FILE...
    local answer=$1 sx sy mx my _
    shift
    # The source is the test's tool: what Qt leaves behind in it at exit is no finding.
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "$drag_source" "$@" >"$work/source.out" 2>"$work/source.err" &
    source_pid=$!
    pids+=("$source_pid")
    local sw
    sw=$(wait_window '^drop source$') || fail "the drag source shows no window: $(cat "$work/source.err")"
    read -r _ _ sx sy < <(client_area "$sw")
    read -r mx my < <(drop_point)
    xdotool mousemove $((sx + 40)) $((sy + 40)) mousedown 1
    # Steps on the way, as a hand moves: the source follows the pointer's motion.
    local step
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((sx + 40 + (mx - sx - 40) * step / 8)) $((sy + 40 + (my - sy - 40) * step / 8))
    done
    motions=0
    retry 10 answered_after_motion "$answer" "$mx" "$my" || {
        xdotool mouseup 1
        fail "the main window never answered '$answer': $(tr '\n' ' ' <"$work/source.out")"
    }
    local other=accept
    [ "$answer" = accept ] && other=refuse
    if main_answered "$other"; then
        xdotool mouseup 1
        fail "the main window answered both ways: $(tr '\n' ' ' <"$work/source.out")"
    fi
    [ -z "${at_drop:-}" ] || "$at_drop"
    xdotool mouseup 1
    retry 20 source_ended || fail "the drag did not end: $(tr '\n' ' ' <"$work/source.out")"
    wait "$source_pid" || fail "the drag source failed: $(cat "$work/source.err")"
}
# The drag's result (Qt::DropAction: 0 none, 1 copy); "taken" for any drop the main window
# said it took.
drag_result() {
    if grep -q "finished $main accept" "$work/source.out"; then
        echo taken
    else
        sed -n 's/^result //p' "$work/source.out"
    fi
}

# A drop that is taken: the digest box, as openssl says, then back to idle.
drop_file_expect_digest() {  # PATH WHAT
    uri_list "$work/list" "$(file_uri "$1")"
    drag_onto_main accept text/uri-list="$work/list"
    { [ "$(drag_result)" = taken ] && grep -qx 'result 1' "$work/source.out"; } ||
        fail "$2: the drop was not taken as a copy: $(tr '\n' ' ' <"$work/source.out")"
    box=$(retry 30 blank_box) || fail "$2: no box after the drop; windows: $(program_windows)"
    copied=$(copy_box_text "$box")
    [ "$copied" = "$(md5_of "$1")" ] || fail "$2: the box says '$copied', openssl '$(md5_of "$1")'"
    echo "$2: taken as a copy; the box: $copied, as openssl says"
    dismiss_box
}

# A drag that is refused: told no all the way, nothing taken, the window idle and as it was.
drag_expect_refused() {  # WHAT MIME=FILE...
    local what=$1
    shift
    settled "$main" "$work/before.png" || fail "$what: the window is not at rest before the drag"
    drag_onto_main refuse "$@"
    [ "$(drag_result)" = 0 ] || fail "$what: the drop was taken: $(tr '\n' ' ' <"$work/source.out")"
    only_window_left "$main" || fail "$what: the refused drop showed $(program_windows)"
    settled "$main" "$work/after.png" || fail "$what: the window is not at rest after the drag"
    [ "$(pixels_differing "$work/before.png" "$work/after.png")" = 0 ] ||
        fail "$what: the window changed"
    is_active "$main" || fail "$what: the window lost the keyboard"
    echo "$what: refused all the way (the source saw only 'no'), nothing taken, the window unchanged"
}

drop_file_expect_digest "$work/files/some file.bin" "a name with a space"
drop_file_expect_digest "$work/files/$name_latin1" "a name that is not UTF-8"

# A file that is gone by the drop: the open's failure, as from the dialog.
uri_list "$work/gone" "$(file_uri "$work/files/gone.bin")"
drag_onto_main accept text/uri-list="$work/gone"
[ "$(drag_result)" = taken ] || fail "a file that is gone: the drop was not taken"
box=$(wait_window '^CreateFile$') || fail "a file that is gone: no CreateFile box; windows: $(program_windows)"
echo "a file that is gone: taken; the box titled CreateFile says '$(copy_box_text "$box")'"
dismiss_box

uri_list "$work/two" "$(file_uri "$work/files/some file.bin")" "$(file_uri "$work/files/$name_latin1")"
drag_expect_refused "two files" text/uri-list="$work/two"
uri_list "$work/folder" "$(file_uri "$work/files/a folder")"
drag_expect_refused "a folder" text/uri-list="$work/folder"
uri_list "$work/http" "http://127.0.0.1$(file_uri "$work/files/some file.bin" | cut -c8-)"
drag_expect_refused "an http URL" text/uri-list="$work/http"
uri_list "$work/host" "file://elsewhere$(file_uri "$work/files/some file.bin" | cut -c8-)"
drag_expect_refused "a file on another host" text/uri-list="$work/host"
printf '%s' "$work/files/some file.bin" >"$work/text"
drag_expect_refused "a path as plain text" text/plain="$work/text"

# While the file dialog is open, moved off the main window so the drag can reach it.
xdotool windowactivate --sync "$main" key --clearmodifiers Return
dialog=$(wait_window '^Open$') || fail "Enter opened no file dialog"
xdotool windowmove --sync "$dialog" 0 470
uri_list "$work/list" "$(file_uri "$work/files/some file.bin")"
drag_onto_main refuse text/uri-list="$work/list"
[ "$(drag_result)" = 0 ] || fail "with the dialog open the drop was taken"
visible_window '^Open$' >/dev/null || fail "the dialog went away with the drag"
xdotool windowactivate --sync "$dialog" key --clearmodifiers Escape
retry 10 only_window_left "$main" || fail "the dialog stayed open: $(program_windows)"
echo "with the file dialog open: refused, nothing taken"

# During a computation (MD2 over a sparse 4 GiB file, minutes of work), with a picture of the
# screen as the drag is refused.
xdotool windowactivate --sync "$main" key --clearmodifiers Left Left
uri_list "$work/long" "$(file_uri "$work/files/long.bin")"
drag_onto_main accept text/uri-list="$work/long"
retry 20 reading "$work/files/long.bin" || fail "the dropped long file is not being read"
screenshot() {
    import -window root "$work/refused-computing.png"
    if [ -n "${ORVALIS_SHOTS:-}" ]; then
        mkdir -p "$ORVALIS_SHOTS"
        cp "$work/refused-computing.png" "$ORVALIS_SHOTS/drop-refused-computing.png"
    fi
}
at_drop=screenshot drag_onto_main refuse text/uri-list="$work/list"
[ "$(drag_result)" = 0 ] || fail "during the computation the drop was taken"
before=$(read_position "$work/files/long.bin")
read_beyond() {  # FILE POSITION
    local pos
    pos=$(read_position "$1") && [ "$pos" -gt "$2" ]
}
retry 10 read_beyond "$work/files/long.bin" "$before" ||
    fail "the computation stopped with the refused drop"
echo "during a computation: refused, the computation goes on"
close_window "$main"
question=$(wait_window '^Question$') || fail "closing during the computation put no question"
xdotool windowactivate --sync "$question" key --clearmodifiers y
box=$(retry 30 blank_box) || fail "no box after answering Yes"
[ "$(copy_box_text "$box")" = "Cancelled by the user." ] || fail "after Yes the box is not the cancel box"

# While that box is open, moved off the main window.
xdotool windowmove --sync "$box" 0 470
drag_onto_main refuse text/uri-list="$work/list"
[ "$(drag_result)" = 0 ] || fail "with a box open the drop was taken"
echo "with a box open: refused, nothing taken"
xdotool windowactivate --sync "$box"
dismiss_box

# Idle again, the window takes a drop as before.
xdotool windowactivate --sync "$main" key --clearmodifiers Right Right
drop_file_expect_digest "$work/files/some file.bin" "idle again"

close_and_expect_exit_0 "$main"
echo "closed, exit code 0"
