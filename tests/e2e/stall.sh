#!/usr/bin/env bash
# The window over a medium that holds, slows and fails its reads (the test medium): held, it
# repaints, asks and cancels at once and computes another file; the held read ends on its own
# when the medium answers, taking its thread and descriptor along; slow, it asks and cancels
# long before the medium answers; a failure mid-file is the ReadFile box; and it exits with 0 while a read
# is held. Skipped (77) where no FUSE file system can be mounted.
program=$1
medium_program=$2
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
# shellcheck source=SCRIPTDIR/../medium/medium.sh
source "$(dirname "$0")/../medium/medium.sh"
medium_skip_unless_fuse
trap 'medium_cleanup; cleanup' EXIT

field() { medium status | tr ' ' '\n' | sed -n "s/^$1=//p"; }
# How many of something the program has: threads or descriptors.
count_of() {  # task|fd
    find "/proc/$program_pid/$1" -mindepth 1 -maxdepth 1 | wc -l
}
# The program's file readers: threads under the reader's name, descriptors of the big file.
readers() {
    cat /proc/"$program_pid"/task/*/comm 2>/dev/null | grep -cx orvalis-reader || true
}
big_open() {
    local fd n=0
    for fd in /proc/"$program_pid"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$big" ] && n=$((n + 1))
    done
    echo "$n"
}

# Waits up to LIMIT ms from START for CMD to succeed, polling as fast as it answers; prints the
# ms it took, fails with WHAT when time is up.
within() {  # START LIMIT WHAT CMD [ARG...]
    local start=$1 limit=$2 what=$3 took
    shift 3
    until "$@"; do
        took=$(($(now_ms) - start))
        ((took <= limit)) || fail "$what: not within $limit ms"
        sleep 0.005
    done
    took=$(($(now_ms) - start))
    ((took <= limit)) || fail "$what: only after $took ms, not within $limit ms"
    echo "$took"
}

question_up() { xdotool search --onlyvisible --name '^Question$' >/dev/null 2>&1; }
question_gone() { ! question_up; }
# A visible window of the program besides the main window and the question: the outcome box.
new_box() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null); do
        [ "$id" != "$main" ] && [ "$id" != "${question:-}" ] && return 0
    done
    return 1
}

# Alt+F4 on the main window; the question within LIMIT ms, its id in $question.
close_asks_within() {  # LIMIT WHAT
    xdotool windowactivate --sync "$main"
    local start
    start=$(now_ms)
    xdotool key --clearmodifiers alt+F4
    local took
    took=$(within "$start" "$1" "$2: the close put no question" question_up) || exit 1
    question=$(visible_window '^Question$')
    echo "$2: the question $took ms after Alt+F4"
}
answer_no() {  # WHAT
    xdotool windowactivate --sync "$question" key --clearmodifiers n
    retry 10 question_gone || fail "$1: No left the question up"
    question=
}
# Yes to the question: the box saying "Cancelled by the user." within LIMIT ms of the answer,
# that is of the question going away. Qt shows a button pressed for 100 ms before a key's
# click, so from the key itself up to LIMIT + 100 ms.
yes_cancels_within() {  # LIMIT WHAT
    xdotool windowactivate --sync "$question"
    local start answered boxed box text
    start=$(now_ms)
    xdotool key --clearmodifiers y
    within "$start" $(($1 + 100)) "$2: Yes left the question up" question_gone >/dev/null ||
        exit 1
    answered=$(now_ms)
    within "$answered" "$1" "$2: Yes brought no box" new_box >/dev/null || exit 1
    boxed=$(now_ms)
    ((boxed - start <= $1 + 100)) || fail "$2: the box came $((boxed - start)) ms after the key"
    question=
    box=$(wait_box "$main") || fail "$2: the box went again"
    text=$(copy_box_text "$box")
    [ "$text" = "Cancelled by the user." ] || fail "$2: after Yes the box says '$text'"
    echo "$2: Yes, '$text' $((boxed - answered)) ms after the answer," \
        "$((boxed - start)) ms after the key"
}

# The main window's place on the screen, as import's crop takes it.
geometry() {
    xwininfo -id "$main" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}'
}
# The window's pixels as the screen shows them, raw, so that a shot takes a few ms.
raw_shot() {  # FILE
    import -window root -crop "$place" +repage "rgb:$1"
}
same_as_before() {
    raw_shot "$work/now.rgb"
    cmp -s "$work/before.rgb" "$work/now.rgb"
}
# Covers the window with a red one, takes it away and expects the window as it was within
# LIMIT ms: painted by the program itself, since nothing keeps a copy of it.
repaints_within() {  # LIMIT WHAT
    place=$(geometry)
    raw_shot "$work/before.rgb"
    xmessage -geometry "$place" -bg red -fg red cover >/dev/null 2>&1 &
    local cover=$!
    # shellcheck disable=SC2016  # eval expands it at each try
    retry 10 eval '! same_as_before' || fail "$2: the red window never covered the window"
    kill "$cover"
    wait "$cover" 2>/dev/null || true
    local start took
    start=$(now_ms)
    took=$(within "$start" "$1" "$2: no repaint after being covered" same_as_before) || exit 1
    echo "$2: repainted $took ms after the cover went"
}

start_x_session
mkdir -p "$work/backing" "$work/mnt"
truncate -s 300M "$work/backing/big.bin"
head -c 1500000 /dev/urandom >"$work/backing/other.bin"
md5=$(openssl dgst -md5 -r "$work/backing/other.bin" | cut -d' ' -f1 | tr a-f A-F)
medium_start "$medium_program" "$work/backing" "$work/mnt" "$work/ctl"
big=$work/mnt/big.bin

start_program "$program"
main=$(wait_window '^Orvalis$') || fail "no visible window titled Orvalis"
retry 10 is_active "$main" || fail "the window never got the keyboard focus"
sanitized=$(ldd "$program" | grep -c libasan || true)

# --- Held: the window answers as between blocks, No goes on waiting, Yes cancels at once.
medium stall $((20 << 20)) big.bin >/dev/null
choose_file "$main" "$big" Return
medium wait stalled 30000 >/dev/null || fail "the read was never held"
sleep 0.3
# A held read never answers, so a window waiting for it never would either: the bounds while one
# is held are five times the slowest seen on two cores with the test alone, where the repaint
# took up to 86 ms, the question 123 ms and the question's going after Yes 197 ms.
repaints_within 1000 "held"
close_asks_within 1000 "held"
answer_no "held"
[ "$(field stalled)" = 1 ] || fail "held: the read was let go"
close_asks_within 1000 "held, after No"
yes_cancels_within 1000 "held"
[ "$(field stalled)" = 1 ] || fail "held: the read ended before the cancel"
dismiss_box

# The controls are back: another file on the same medium, while the first read is still held.
choose_file "$main" "$work/mnt/other.bin" Return
box=$(wait_box "$main") || fail "no box for other.bin"
digest=$(copy_box_text "$box")
[ "$digest" = "$md5" ] || fail "other.bin: the box says '$digest', openssl '$md5'"
echo "other.bin while the first read is held: $digest, as openssl says"
dismiss_box
[ "$(field stalled)" = 1 ] || fail "the held read ended during the second computation"
{ [ "$(readers)" = 1 ] && [ "$(big_open)" = 1 ]; } ||
    fail "while held: $(readers) readers and $(big_open) descriptors of big.bin, not 1 and 1"

# --- The medium answers: the held reader ends, with its thread and its descriptor, and with
# nothing else of the idle program.
threads=$(count_of task)
descriptors=$(count_of fd)
medium go >/dev/null
medium wait closed 10000 >/dev/null || fail "the held read's file stayed open after go"
# shellcheck disable=SC2016  # eval expands it at each try
retry 10 eval '(($(count_of task) == threads - 1 && $(count_of fd) == descriptors - 1))' ||
    fail "after go: $(count_of task) threads, $(count_of fd) descriptors, not one each fewer than $threads, $descriptors"
{ [ "$(readers)" = 0 ] && [ "$(big_open)" = 0 ]; } || fail "after go: a reader or big.bin is left"
echo "released: the reader ended, one thread and one descriptor fewer ($threads, $descriptors)"
# Twice more through a held read, cancelled and released: a reader's memory left behind would
# add a ring (4 MiB) each time. The sanitizer's quarantine keeps freed memory; its leak check
# at the exit has the last word there.
rss() { awk '/^VmRSS/ {print $2}' "/proc/$program_pid/status"; }
for round in 1 2; do
    medium stall $(((8 + round) << 20)) big.bin >/dev/null
    choose_file "$main" "$big" Return
    medium wait stalled 30000 >/dev/null || fail "round $round: the read was never held"
    close_asks_within 1000 "round $round" >/dev/null
    yes_cancels_within 1000 "round $round" >/dev/null
    dismiss_box
    medium go >/dev/null
    medium wait closed 10000 >/dev/null || fail "round $round: the file stayed open after go"
    # shellcheck disable=SC2016  # eval expands it at each try
    retry 10 eval '[ "$(readers)" = 0 ]' || fail "round $round: a reader was left"
    ((round == 1)) && rss_first=$(rss)
done
if ((sanitized == 0)); then
    (($(rss) < rss_first + 2048)) || fail "the memory grew from $rss_first to $(rss) KiB"
    echo "held, cancelled and released again: $rss_first KiB, then $(rss) KiB"
fi

# --- Slow: 4 s per request; the question and the cancel within 1.5 s. A window that waited for
# the read in flight would answer only when the medium does; one that answers between its waits
# did so within 150 ms on two cores with the test alone, and within 750 ms under load. The
# closes come at fixed times into the read, so that a failure can be run again as it was.
medium delay 4000 big.bin >/dev/null
# shellcheck disable=SC2034  # read by the eval below
requests=$(field requests)
choose_file "$main" "$big" Return
# shellcheck disable=SC2016  # eval expands it at each try
retry 20 eval '(($(field requests) > requests))' || fail "slow: the reading did not start"
close=0
for delay in 0.3 1.7 0.9; do
    close=$((close + 1))
    sleep "$delay"
    close_asks_within 1500 "slow, close $close after ${delay} s"
    ((close < 3)) && answer_no "slow, close $close"
done
yes_cancels_within 1500 "slow"
dismiss_box
medium pass >/dev/null
medium wait closed 10000 >/dev/null || fail "slow: the file stayed open"

# --- Failed mid-file: the ReadFile box with the system's text.
medium fail $(((5 << 20) + 100)) EIO big.bin >/dev/null
choose_file "$main" "$big" Return
box=$(wait_window '^ReadFile$') || fail "a failure mid-file brought no ReadFile box"
text=$(copy_box_text "$box")
expected="The file could not be read because of an input/output error. Check the disk or the medium, then try again."
[ "$text" = "$expected" ] || fail "the ReadFile box says '$text'"
echo "failed mid-file: ReadFile, '$text'"
dismiss_box
medium pass >/dev/null

# --- The program ends with 0 while a read is held, and promptly.
medium stall $((12 << 20)) big.bin >/dev/null
choose_file "$main" "$big" Return
medium wait stalled 30000 >/dev/null || fail "exit: the read was never held"
close_asks_within 1000 "exit"
yes_cancels_within 1000 "exit"
dismiss_box
[ "$(field stalled)" = 1 ] || fail "exit: the read was let go before the exit"
start=$(now_ms)
close_and_expect_exit_0 "$main"
echo "exit while a read is held: code 0, $(($(now_ms) - start)) ms after the close"
medium wait closed 10000 >/dev/null || fail "the held read outlived the program"
medium_stop
