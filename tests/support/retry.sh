# Sourced by the tests' shell scripts, with or without an X session: waiting on a condition,
# and timing what a test measures. Both go by the system's monotonic clocks, which a change of
# the date does not move; the shell's own clock ($EPOCHREALTIME) is the date.
# shellcheck shell=bash

# Runs CMD until it succeeds, every tenth of a second (every retry_every seconds when that is
# set), for at most SECONDS (whole seconds); false when time is up. Whatever CMD prints is
# passed on, so a CMD that prints only when it succeeds hands its answer to the caller. The
# deadline is on the clock of /proc/uptime (hundredths of a second since the start), read
# without starting a process.
retry() {  # SECONDS CMD [ARG...]
    local _retry_up _retry_idle
    read -r _retry_up _retry_idle </proc/uptime
    local _retry_end=$((10#${_retry_up/./} + $1 * 100))
    shift
    until "$@"; do
        read -r _retry_up _retry_idle </proc/uptime
        ((10#${_retry_up/./} < _retry_end)) || return 1
        sleep "${retry_every:-0.1}"
    done
}

# The time on the monotonic clock, in milliseconds: a hundredth of a second, which the clock
# of /proc/uptime gives, is too coarse for what the tests measure.
now_ms() {
    perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC \
        -e 'printf "%d\n", clock_gettime(CLOCK_MONOTONIC) * 1000'
}
