#!/usr/bin/env bash
# After the tests that mount the test medium: none of its mounts may be left in FOLDER, the
# temporary folder those tests were given, and none of PROGRAM's processes (a medium, or the
# guard of its mount) may still run, whether the tests passed, failed or were killed. What is
# left behind is reported, then taken away so that the machine is clean again.
set -u
# shellcheck source=SCRIPTDIR/../support/retry.sh
source "$(dirname "$0")/../support/retry.sh"
folder=$(realpath -m "${1:?usage: left-behind.sh FOLDER PROGRAM}")
program=$(realpath -m "${2:?usage: left-behind.sh FOLDER PROGRAM}")
status=0

left=$(awk -v folder="$folder/" 'index($5, folder) == 1 { print $5 }' /proc/self/mountinfo)
if [ -z "$left" ]; then
    echo "no mount left in $folder"
else
    echo "FAIL: mounts left in $folder:"
    printf '  %s\n' "$left"
    while IFS= read -r mount; do
        fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
    done <<<"$left"
    status=1
fi

# The processes of this very build's PROGRAM (another build's are another run's), by the file
# they run, which a rebuild during the run marks deleted.
processes() {
    local entry exe
    for entry in /proc/[0-9]*; do
        exe=$(readlink "$entry/exe" 2>/dev/null) || continue
        [ "$exe" = "$program" ] || [ "$exe" = "$program (deleted)" ] || continue
        echo "${entry#/proc/}"
    done
}
# A guard ends right after its medium: one that is ending is given the time to.
# shellcheck disable=SC2317 # called through retry
none_running() {
    [ -z "$(processes)" ]
}
if retry 5 none_running; then
    echo "no process of $program left"
else
    echo "FAIL: processes of $program left running:"
    for pid in $(processes); do
        echo "  $(ps -o pid=,stat=,etime=,pcpu=,args= -p "$pid" 2>/dev/null || echo "$pid (gone)")"
    done
    # A guard blocks every signal it can.
    for pid in $(processes); do
        kill -KILL "$pid" 2>/dev/null || true
    done
    status=1
fi
exit "$status"
