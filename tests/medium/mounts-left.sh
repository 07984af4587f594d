#!/usr/bin/env bash
# After the tests that mount the test medium: none of its mounts may be left in FOLDER, the
# temporary folder those tests were given, whether they passed, failed or were killed. A mount
# left behind is reported, then taken away so that the machine is clean again.
set -u
folder=$(realpath -m "${1:?usage: mounts-left.sh FOLDER}")
left=$(awk -v folder="$folder/" 'index($5, folder) == 1 { print $5 }' /proc/self/mountinfo)
[ -z "$left" ] && { echo "no mount left in $folder"; exit 0; }
echo "FAIL: mounts left in $folder:"
printf '  %s\n' "$left"
while IFS= read -r mount; do
    fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
done <<<"$left"
exit 1
