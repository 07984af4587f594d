#!/usr/bin/env bash
# The test medium mounted over a temporary folder and checked with real reads: the bytes pass
# through unchanged, and each delay, stall, failure and way of ending does what it says.
set -euo pipefail
program=$1
# shellcheck source=SCRIPTDIR/medium.sh
source "$(dirname "$0")/medium.sh"
work=$(mktemp -d)
# A guard a test stopped would wait stopped for ever.
trap 'medium_cleanup; [ -z "${guard:-}" ] || kill -CONT "$guard" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
medium_skip_unless_fuse

sha() { openssl dgst -sha256 -r "$1" | cut -d' ' -f1; }
# The processes still running whose FIELD of /proc/PID/stat is VALUE, by /proc itself: a minimal
# root has no ps. Fields after the name: 0 the state, 1 the parent, 3 the session. A zombie has
# ended; when it goes is up to the process that reaps it, init for the orphans.
processes_where() {  # FIELD VALUE
    local stat line fields
    for stat in /proc/[0-9]*/stat; do
        read -r line 2>/dev/null <"$stat" || continue
        read -r -a fields <<<"${line##*) }"
        if [ "${fields[0]}" != Z ] && [ "${fields[$1]}" = "$2" ]; then
            stat=${stat#/proc/}
            echo "${stat%/stat}"
        fi
    done
}
# One field of the medium's status line.
field() {  # NAME
    medium status | tr ' ' '\n' | sed -n "s/^$1=//p"
}

backing=$work/backing
mnt=$work/mnt
mkdir -p "$backing/sub" "$mnt"
big_size=$((6 * 1024 * 1024 + 4321))
head -c "$big_size" /dev/urandom >"$backing/big.bin"
head -c $((1024 * 1024 + 1)) /dev/urandom >"$backing/sub/other.bin"
: >"$backing/empty"
printf x >"$backing/one"
ln -s big.bin "$backing/link"

medium_start "$program" "$backing" "$mnt" "$work/ctl"

# --- The bytes, the names and the refusal to write.
for file in big.bin sub/other.bin empty one link; do
    [ "$(sha "$mnt/$file")" = "$(sha "$backing/$file")" ] || fail "$file differs through the medium"
done
[ "$(readlink "$mnt/link")" = big.bin ] || fail "the link does not read big.bin"
diff <(cd "$backing" && find . -printf '%p %y %s\n' | sort) \
    <(cd "$mnt" && find . -printf '%p %y %s\n' | sort) || fail "the listings differ"
(echo y >"$mnt/one") 2>/dev/null && fail "writing into a file of the medium worked"
touch "$mnt/new" 2>/dev/null && fail "creating a file on the medium worked"
{ [ "$(cat "$backing/one")" = x ] && [ ! -e "$backing/new" ]; } || fail "the backing folder changed"
echo "pass-through: five files read as their backing, writes refused"

# A wait for a state that does not come times out instead of answering ok.
before=$(now_ms)
medium wait stalled 300 >/dev/null && fail "wait stalled answered ok with no read held"
(($(now_ms) - before >= 300)) || fail "wait stalled gave up before its 300 ms"

# --- Requests: each read of the caller reaches the medium in requests of at most --max-read
# bytes, so 1 MiB is as many requests as the size says. The default first, on this mount.
requests_for_mib() {
    local first
    first=$(field requests)
    dd if="$mnt/big.bin" of=/dev/null bs=1M count=1 status=none
    echo $(($(field requests) - first))
}
[ "$(requests_for_mib)" -eq 8 ] || fail "1 MiB did not reach the medium in 8 requests of 128 KiB"
[ "$(field largest)" -eq 131072 ] || fail "largest request $(field largest), not 131072"
dd if="$mnt/big.bin" of=/dev/null bs=32K count=1 status=none
[ "$(field last)" -eq 32768 ] || fail "a 32 KiB read's request shows as last=$(field last)"

# --- Delays, per request: a read takes at least its requests' delays, and not twice them.
# Columns: dd block size, blocks, requests they make at 128 KiB.
medium delay 250 >/dev/null
while read -r bs count requests; do
    before=$(now_ms)
    dd if="$mnt/big.bin" of=/dev/null bs="$bs" count="$count" status=none
    took=$(($(now_ms) - before))
    least=$((requests * 250))
    ((took >= least)) || fail "$count x $bs took $took ms, less than $least ms"
    ((took < least + 1000)) || fail "$count x $bs took $took ms, far more than $least ms"
    echo "delay 250 ms: $count x $bs ($requests requests) took $took ms"
done <<'EOF'
32K 2 2
128K 1 1
1M 1 8
EOF
# Limited to one file, the delay leaves the others fast; 0 ends it.
medium delay 250 big.bin >/dev/null
before=$(now_ms)
dd if="$mnt/sub/other.bin" of=/dev/null bs=1M count=1 status=none
(($(now_ms) - before < 1000)) || fail "a delay for big.bin slowed sub/other.bin"
medium delay 0 >/dev/null
before=$(now_ms)
dd if="$mnt/big.bin" of=/dev/null bs=1M count=1 status=none
(($(now_ms) - before < 1000)) || fail "delay 0 left 1 MiB slow"

# --- A stall: the read that reaches the offset is held, every byte before it delivered, until
# go; meanwhile other reads and the control answer.
stall_at=$((3 * 1024 * 1024 + 1000))
medium stall "$stall_at" >/dev/null
# A read that ends at the byte before the offset does not reach it.
timeout 10 dd if="$mnt/big.bin" of="$work/below" bs="$stall_at" count=1 status=none ||
    fail "a read ending just before the stall's offset was held"
cmp -s "$work/below" <(head -c "$stall_at" "$backing/big.bin") || fail "the bytes below differ"
dd if="$mnt/big.bin" of="$work/held.out" bs=64K status=none &
reader=$!
reply=$(medium wait stalled 10000) || fail "no read was held: $reply"
[[ $reply == *" at=big.bin:3145728 "* ]] || fail "held at the wrong place: $reply"
sleep 1 # the hold lasts: nothing but go ends it
kill -0 "$reader" 2>/dev/null || fail "the held reader ended before go"
[ "$(field stalled)" -eq 1 ] || fail "the status no longer tells the read is held"
[ "$(stat -c %s "$work/held.out")" -eq 3145728 ] || fail "the reader got $(stat -c %s "$work/held.out") bytes before the hold, not 3145728"
[ "$(timeout 10 cat "$mnt/sub/other.bin" | sha -)" = "$(sha "$backing/sub/other.bin")" ] ||
    fail "another file did not read right during the hold"
timeout 10 dd if="$mnt/big.bin" bs=64K count=48 status=none | cmp -s - <(head -c 3M "$backing/big.bin") ||
    fail "a second reader of the held file did not read the first 3 MiB"
medium go >/dev/null
timeout 10 tail --pid="$reader" -f /dev/null || fail "the reader was still held 10 s after go"
wait "$reader" || fail "the released reader failed"
cmp -s "$work/held.out" "$backing/big.bin" || fail "the released reader's bytes differ"
medium wait running 1000 >/dev/null || fail "a read stays held after go"
echo "stall at $stall_at: held at the 64 KiB read from 3 MiB until go, others read meanwhile"

# Limited to one file, a stall at 0 holds that file only; pass releases it as well.
medium stall 0 sub/other.bin >/dev/null
[ "$(timeout 10 cat "$mnt/big.bin" | sha -)" = "$(sha "$backing/big.bin")" ] ||
    fail "a stall for sub/other.bin held big.bin"
cat "$mnt/sub/other.bin" >"$work/other.out" &
reader=$!
reply=$(medium wait stalled 10000) || fail "the stall for sub/other.bin held nothing: $reply"
[[ $reply == *" at=sub/other.bin:0 "* ]] || fail "held at the wrong place: $reply"
medium pass >/dev/null
timeout 10 tail --pid="$reader" -f /dev/null || fail "pass did not release the held read"
{ wait "$reader" && cmp -s "$work/other.out" "$backing/sub/other.bin"; } || fail "released, it read wrong"

# A held reader that is killed ends at once: the kernel waits out a request it has sent, so
# the medium must let the read go, or the process would outlive its kill until go.
medium stall 0 >/dev/null
dd if="$mnt/big.bin" of=/dev/null bs=1M status=none &
reader=$!
medium wait stalled 10000 >/dev/null || fail "nothing held before the kill"
interrupted=$(field interrupted)
kill -KILL "$reader"
timeout 5 tail --pid="$reader" -f /dev/null || fail "the killed reader stayed held"
wait "$reader" 2>/dev/null || true
medium wait running 1000 >/dev/null || fail "the killed reader's read is still held"
[ "$(field interrupted)" -eq $((interrupted + 1)) ] || fail "the medium did not count the interrupted read"
medium pass >/dev/null
[ "$(sha "$mnt/big.bin")" = "$(sha "$backing/big.bin")" ] || fail "after the kill big.bin differs"
echo "a held reader killed: ended at once, its read counted as interrupted"

# --- Failures: the bytes before the offset come, the read at it fails with the errno named,
# and pass ends it. Columns: offset, errno given (- for the default), the text dd reports.
while read -r offset errno text; do
    if [ "$errno" = - ]; then medium fail "$offset" >/dev/null; else medium fail "$offset" "$errno" >/dev/null; fi
    status=0
    dd if="$mnt/big.bin" of="$work/failed.out" bs=64K 2>"$work/dd.err" || status=$?
    ((status != 0)) || fail "fail at $offset: the read went through"
    grep -q "$text" "$work/dd.err" || fail "fail at $offset: $(cat "$work/dd.err"), not $text"
    got=$(stat -c %s "$work/failed.out")
    [ "$got" -eq "$offset" ] || fail "fail at $offset: $got bytes came before the failure"
    cmp -s "$work/failed.out" <(head -c "$offset" "$backing/big.bin") || fail "fail at $offset: the bytes before differ"
    echo "fail at $offset ($errno): $got bytes, then $text"
done <<EOF
$((2 * 1024 * 1024 + 777)) - Input/output error
0 ENXIO No such device or address
$((big_size - 1)) 110 Connection timed out
EOF
medium fail 0 EIO sub/other.bin >/dev/null
[ "$(sha "$mnt/big.bin")" = "$(sha "$backing/big.bin")" ] || fail "a failure for sub/other.bin failed big.bin"
medium pass >/dev/null
[ "$(sha "$mnt/sub/other.bin")" = "$(sha "$backing/sub/other.bin")" ] || fail "pass left the failure on"
medium fail 0 ENOTANERRNO >/dev/null && fail "an unknown errno name was taken"

# --- Attributes: a change behind the mount shows at once, and an open file keeps its own once
# its name is given to another file.
head -c 1000 /dev/urandom >"$backing/attr"
exec {open_fd}<"$mnt/attr"
size_of_open() { stat -L -c %s "/proc/self/fd/$open_fd"; }
[ "$(size_of_open)" -eq 1000 ] || fail "the open file's size is $(size_of_open), not 1000"
truncate -s 10 "$backing/attr"
[ "$(size_of_open)" -eq 10 ] || fail "a truncation behind the mount shows as $(size_of_open)"
printf abc >"$backing/new"
mv "$backing/new" "$backing/attr"
[ "$(size_of_open)" -eq 10 ] || fail "the open file took the size of the one renamed over it"
exec {open_fd}<&-
[ "$(stat -c %s "$mnt/attr")" -eq 3 ] || fail "once closed, the name is not the new file's"
echo "attributes: a truncation shows at once, an open file keeps its own after a rename over it"

# --- Unmounting: released first, a held read lets fusermount3 -u take the medium away; the
# medium then ends with 0 and leaves nothing mounted.
medium stall 0 >/dev/null
cat "$mnt/big.bin" >/dev/null &
reader=$!
medium wait stalled 10000 >/dev/null || fail "nothing held before the unmount"
medium go >/dev/null
wait "$reader" || fail "the released reader failed"
medium wait closed 5000 >/dev/null || fail "the file stayed open after its reader ended"
fusermount3 -u "$mnt" || fail "fusermount3 -u failed with no read held"
medium_wait_end || fail "the medium still runs 10 s after fusermount3 -u"
[ "$medium_status" -eq 0 ] || fail "after fusermount3 -u the medium ended with $medium_status"
medium_mounted "$mnt" && fail "still mounted after fusermount3 -u"
[ -e "$work/ctl" ] && fail "the control socket outlived the medium"
echo "fusermount3 -u after go: ended with 0, nothing mounted"

# Ended while a read is held, by each way there is, the medium lets the reader go and takes
# the mount with it. Columns: how, the medium's exit code.
while read -r how code; do
    medium_start "$program" "$backing" "$mnt" "$work/ctl"
    session=$medium_pid # the medium makes one of its own
    medium stall 0 >/dev/null
    cat "$mnt/big.bin" >/dev/null 2>&1 &
    reader=$!
    medium wait stalled 10000 >/dev/null || fail "$how: nothing held"
    case $how in
        quit) medium quit >/dev/null ;;
        *) kill -"$how" "$medium_pid" ;;
    esac
    medium_wait_end || fail "$how: the medium still runs 10 s later"
    [ "$medium_status" -eq "$code" ] || fail "$how: the medium ended with $medium_status, not $code"
    timeout 10 tail --pid="$reader" -f /dev/null || fail "$how: the held reader stayed held"
    wait "$reader" || true
    # shellcheck disable=SC2016  # eval expands it at each try
    retry 5 eval '! medium_mounted "$mnt"' || fail "$how: still mounted 5 s later"
    # shellcheck disable=SC2016  # eval expands it at each try
    retry 5 eval '[ -z "$(processes_where 3 "$session")" ]' ||
        fail "$how: $(processes_where 3 "$session" | xargs) of the medium's still run 5 s later"
    echo "$how while held: the reader let go, the medium ended with $code, nothing left"
done <<'EOF'
quit 0
TERM 0
KILL 137
EOF

# The guard of a killed medium's mount takes away that mount and no other: kept from it until
# the dead mount is gone and another medium is mounted in its place, it leaves that one be.
medium_start "$program" "$backing" "$mnt" "$work/ctl"
session=$medium_pid
guard=$(processes_where 1 "$medium_pid")
[ "$(wc -w <<<"$guard")" -eq 1 ] || fail "not one guard for the medium's mount, but: '$guard'"
kill -STOP "$guard"
kill -KILL "$medium_pid"
medium_wait_end || fail "the killed medium still runs 10 s later"
sleep 1
medium_mounted "$mnt" || fail "the dead mount went while its guard was stopped"
fusermount3 -u -z "$mnt" || fail "fusermount3 -u -z could not take away the dead mount"
medium_start "$program" "$backing" "$mnt" "$work/ctl"
kill -CONT "$guard"
guard=
# shellcheck disable=SC2016  # eval expands it at each try
retry 5 eval '[ -z "$(processes_where 3 "$session")" ]' || fail "the guard runs 5 s after it went on"
medium_mounted "$mnt" || fail "the guard of the killed medium took away the mount of the next"
[ "$(sha "$mnt/big.bin")" = "$(sha "$backing/big.bin")" ] || fail "the next medium's big.bin differs"
medium_stop || fail "the next medium did not stop cleanly"
echo "the guard of a killed medium's mount: left the next medium's mount in its place be"

# --- The request size is the mount's: 1 MiB read reaches the medium in 1 MiB / --max-read
# requests. Columns: --max-read, requests per MiB.
while read -r max_read requests; do
    medium_start "$program" "$backing" "$mnt" "$work/ctl" --max-read "$max_read"
    [ "$(requests_for_mib)" -eq "$requests" ] || fail "--max-read $max_read: not $requests requests for 1 MiB"
    [ "$(field largest)" -eq "$max_read" ] || fail "--max-read $max_read: largest request $(field largest)"
    [ "$(sha "$mnt/big.bin")" = "$(sha "$backing/big.bin")" ] || fail "--max-read $max_read: big.bin differs"
    medium_stop || fail "--max-read $max_read: the medium did not stop cleanly"
    echo "--max-read $max_read: 1 MiB in $requests requests"
done <<'EOF2'
32768 32
1048576 1
EOF2
