# Sourced by the tests' shell scripts, with or without an X session: waiting on a condition.
# shellcheck shell=bash

# Runs CMD until it succeeds, every tenth of a second, for at most SECONDS (whole seconds);
# false when time is up. Whatever CMD prints is passed on, so a CMD that prints only when it
# succeeds hands its answer to the caller.
retry() {  # SECONDS CMD [ARG...]
    local end=$((${EPOCHREALTIME//[.,]/} + $1 * 1000000))
    shift
    until "$@"; do
        ((${EPOCHREALTIME//[.,]/} < end)) || return 1
        sleep 0.1
    done
}

# The time on the monotonic-enough clock of the shell, in milliseconds.
now_ms() { echo $((${EPOCHREALTIME//[.,]/} / 1000)); }
