#!/usr/bin/env bash
# The program under tight process limits. Too few descriptors (soft and hard limit alike, the
# ones it inherits counted) or too little address space: one line on stderr that names the
# limit, a non-zero exit, and no window. A low soft limit under a high hard one is raised, and the program works. Address space
# that runs out once the window is up ends the program with a word, where it used to freeze.
program=$1
# shellcheck source=SCRIPTDIR/xsession.sh
source "$(dirname "$0")/xsession.sh"
start_x_session
head -c 100000 /dev/urandom >"$work/some file.bin"
md5=$(openssl dgst -md5 -r "$work/some file.bin" | cut -d' ' -f1 | tr a-f A-F)
# The sanitizers reserve terabytes of address space for their shadow: no address-space limit
# lets a sanitized program start at all.
sanitized=$(ldd "$program" | grep -c libasan || true)

# Runs the program under the limits given (prlimit's options; a single value sets the soft
# and the hard limit) and expects it to refuse: within 10 s, a non-zero exit, stderr one line
# that matches PATTERN, and never a window of its own.
expect_refusal() {  # PATTERN PRLIMIT-OPTION...
    local pattern=$1 status=0 seen=
    shift
    prlimit "$@" "$program" >"$work/refused.out" 2>"$work/refused.err" &
    local pid=$!
    pids+=("$pid")
    # Its windows are noted every 20 ms until it ends, so that one shown for a moment counts too.
    ended_noting_its_windows() {
        seen+=$(xdotool search --pid "$pid" 2>/dev/null || true)
        ! kill -0 "$pid" 2>/dev/null
    }
    retry_every=0.02 retry 10 ended_noting_its_windows || fail "prlimit $*: still running after 10 s"
    wait "$pid" || status=$?
    [ "$status" -ne 0 ] || fail "prlimit $*: exit code 0"
    [ -z "$seen" ] || fail "prlimit $*: the program showed windows $seen"
    if [ "$(wc -l <"$work/refused.err")" != 1 ] || ! grep -Eq "$pattern" "$work/refused.err"; then
        fail "prlimit $*: stderr is not one line matching '$pattern': $(cat "$work/refused.err")"
    fi
    [ ! -s "$work/refused.out" ] || fail "prlimit $*: stdout: $(cat "$work/refused.out")"
    echo "prlimit $*: exit code $status, $(cat "$work/refused.err")"
}

# Below what the window needs: at 16 and 17 GLib used to abort at Compute, at 18 the dialog to
# freeze; 24 is what the window opens at most with a screen reader on the bus.
for descriptors in 16 17 18 24; do
    expect_refusal '^[^ ]*orvalis: too few file descriptors: .*\(ulimit -n\)' --nofile="$descriptors"
done
# Descriptors the program inherits count against the limit as its own do: with 20 more open at
# the start, it needs 20 more, and a limit it would start under without them is too low.
needed=$(sed -n 's/.* \([0-9][0-9]*\) are needed$/\1/p' "$work/refused.err")
[ -n "$needed" ] || fail "no count of the descriptors needed in: $(cat "$work/refused.err")"
inherited=()
for _ in $(seq 20); do
    exec {fd}</dev/null
    inherited+=("$fd")
done
expect_refusal "^[^ ]*orvalis: too few file descriptors: 60 may be open \(ulimit -n\), $((needed + 20)) are needed\$" \
    --nofile=60
for fd in "${inherited[@]}"; do
    exec {fd}<&-
done
if ((sanitized == 0)); then
    # Where the first Compute (or already the first paint) used to wait for good for a
    # thread that could not start.
    for kib in 100000 120000 150000 170000; do
        expect_refusal '^[^ ]*orvalis: too little memory: .*\(ulimit -v\)' --as=$((kib * 1024))
    done
fi

# Computes the digest of the file through the window: Enter, the path typed, the box read
# and answered; fails unless it is the file's MD5.
digest_through_window() {
    choose_file "$main" "$work/some file.bin" Return
    box=$(retry 30 blank_box) || fail "$1: no digest box; windows: $(program_windows)"
    copied=$(copy_box_text "$box")
    [ "$copied" = "$md5" ] || fail "$1: the box says '$copied', openssl '$md5'"
    dismiss_box
}

# Starts the program under the limits given (prlimit's options) and waits for its window.
start_limited() {  # PRLIMIT-OPTION...
    start_program prlimit "$@" "$program"
    main=$(wait_window '^Orvalis$') || fail "prlimit $*: no window; $(cat "$work/program.log")"
}

# A soft limit of 16 under a hard one of 4096: raised to the hard one, and the window works.
start_limited --nofile=16:4096
soft=$(awk '/^Max open files/ {print $4}' "/proc/$program_pid/limits")
[ "$soft" = 4096 ] || fail "soft limit $soft after start, not the hard limit 4096"
digest_through_window "soft limit 16, hard 4096"
close_and_expect_exit_0 "$main"
echo "soft limit 16 under a hard one of 4096: raised to $soft, digest $copied, exit code 0"

if ((sanitized == 0)); then
    # Enough for the window, and where per-thread heaps used to take the room of the threads'
    # stacks and freeze the first Compute: two computations go through.
    start_limited --as=$((400000 * 1024))
    digest_through_window "400000 KiB of address space, first"
    digest_through_window "400000 KiB of address space, second"
    close_and_expect_exit_0 "$main"
    echo "400000 KiB of address space: two digests, exit code 0"

    # The address space gone once the window is up (the limit lowered from outside to what the
    # program maps, and 2 MiB): the dialog's threads cannot start, and the program ends.
    start_program "$program"
    main=$(wait_window '^Orvalis$') || fail "no window; $(cat "$work/program.log")"
    mapped=$(awk '/^VmSize:/ {print $2}' "/proc/$program_pid/status")
    prlimit --pid "$program_pid" --as=$(((mapped + 2048) * 1024))
    xdotool windowactivate --sync "$main" key --clearmodifiers Return
    retry 20 program_ended || fail "still running 20 s after Enter with no address space left"
    status=0
    wait "$program_pid" || status=$?
    [ "$status" -ne 0 ] || fail "exit code 0 with no address space left"
    line=$(grep 'orvalis: cannot go on: the toolkit could not start a thread' "$work/program.log") ||
        fail "no word on the thread that could not start: $(cat "$work/program.log")"
    echo "address space gone after the start: exit code $status, $line"
else
    echo "sanitized build: no address-space limit lets it start, so those are not tried"
fi
