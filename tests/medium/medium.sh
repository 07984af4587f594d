#!/usr/bin/env bash
# Sourced by the tests that read through the test medium: mounts it, steers it, takes it away.
# Call medium_cleanup from the test's own exit trap, so that no mount outlives a failed test.

# shellcheck source=SCRIPTDIR/../support/retry.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/retry.sh"

# Exits 77 (skipped) where this machine has no FUSE to mount the medium with.
medium_skip_unless_fuse() {
    if [ ! -c /dev/fuse ]; then
        echo "SKIP: no /dev/fuse here, so no FUSE file system can be mounted"
        exit 77
    fi
    if [ ! -r /dev/fuse ] || [ ! -w /dev/fuse ]; then
        echo "SKIP: /dev/fuse is not open to this user ($(id -un))"
        exit 77
    fi
    if ! command -v fusermount3 >/dev/null; then
        echo "SKIP: fusermount3 is missing (Debian's fuse3)"
        exit 77
    fi
}

medium_mounted() {  # MOUNTPOINT
    local path
    path=$(realpath "$1")
    awk -v path="$path" '$5 == path { found = 1 } END { exit !found }' /proc/self/mountinfo
}

medium_running() {
    [ -n "${medium_pid:-}" ] && kill -0 "$medium_pid" 2>/dev/null
}

# Mounts BACKING on MOUNTPOINT, steered over SOCKET, and returns once it serves reads. Sets
# medium_pid. Exits 77 when the mount itself is refused, as in a sandbox without the right.
medium_start() {  # PROGRAM BACKING MOUNTPOINT SOCKET [--max-read BYTES]
    medium_program=$1
    medium_mountpoint=$3
    medium_socket=$4
    medium_log=$4.log
    "$1" "${@:5}" "$2" "$3" "$4" >"$medium_log" 2>&1 &
    medium_pid=$!
    local _
    for _ in $(seq 200); do
        if ! medium_running; then
            local status=0
            wait "$medium_pid" || status=$?
            medium_pid=
            if [ "$status" -eq 3 ]; then
                echo "SKIP: this machine refuses the FUSE mount: $(cat "$medium_log")"
                exit 77
            fi
            echo "FAIL: the medium ended with $status at its start: $(cat "$medium_log")" >&2
            exit 1
        fi
        medium status >/dev/null 2>&1 && medium_mounted "$3" && return 0
        sleep 0.05
    done
    echo "FAIL: the medium did not answer within 10 s: $(cat "$medium_log")" >&2
    exit 1
}

# Sends one command to the medium (see `test-medium --help`); prints its reply, fails unless
# the reply is "ok ...".
medium() {  # COMMAND [ARG...]
    "$medium_program" ctl "$medium_socket" "$@"
}

# Waits for the medium's process to end, for at most 10 s; sets medium_status to its exit code.
medium_wait_end() {
    retry 10 eval '! medium_running' || return 1
    medium_status=0
    wait "$medium_pid" || medium_status=$?
    medium_pid=
}

# Releases every held read, unmounts and fails unless the medium ends with 0 and leaves
# nothing mounted.
medium_stop() {
    medium quit >/dev/null || true
    medium_wait_end || {
        echo "FAIL: the medium still runs 10 s after quit" >&2
        return 1
    }
    [ "$medium_status" -eq 0 ] || {
        echo "FAIL: the medium ended with $medium_status: $(cat "$medium_log")" >&2
        return 1
    }
    ! medium_mounted "$medium_mountpoint" || {
        echo "FAIL: $medium_mountpoint is still mounted after quit" >&2
        return 1
    }
}

# For the exit trap: whatever state the test left, nothing stays mounted or running.
medium_cleanup() {
    if medium_running; then
        medium quit >/dev/null 2>&1 || true
        retry 5 eval '! medium_running' || kill -KILL "$medium_pid" 2>/dev/null || true
        wait "$medium_pid" 2>/dev/null || true
    fi
    if [ -n "${medium_mountpoint:-}" ] && medium_mounted "$medium_mountpoint"; then
        fusermount3 -u -z "$medium_mountpoint" 2>/dev/null || true
    fi
}
