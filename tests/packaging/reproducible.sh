#!/bin/sh
# Builds a source package twice with reprotest, the second time in another folder, at another
# time and time zone, with another umask, locale, HOME, PATH, CPU count, kernel name, host name
# and order of folder entries (disorderfs), and compares the two .debs with diffoscope: they
# must be byte-identical. A one-off check, not run by ctest (two full builds, a minute or more).
# Usage: reproducible.sh DSC   (as root, to install reprotest where it is missing)
set -eu
dsc=$(realpath "${1:?usage: reproducible.sh DSC}")
for tool in reprotest diffoscope faketime disorderfs; do
    command -v "$tool" >/dev/null && continue
    apt-get -q update >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        reprotest diffoscope-minimal faketime disorderfs >/dev/null
    break
done
out=$(mktemp -d /var/tmp/orvalis-reprotest.XXXXXX)
log=$out/reprotest.log
echo "reprotest $(basename "$dsc") (log: $log)"
# The user and group stay fixed: varying them needs a second user on the machine.
status=0
DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS-nocheck parallel=$(nproc)}" \
reprotest --verbosity 1 --store-dir="$out/artifacts" \
    --variations=+environment,+build_path,+kernel,+aslr,+num_cpus,+time,+umask,+locales,+exec_path,+home,+timezone,+domain_host,+fileordering,-user_group \
    "$dsc" -- null >"$log" 2>&1 || status=$?
grep -E '^INFO:reprotest:build "|variation:' "$log" | sed 's/^INFO:reprotest[.a-z]*://'
if [ "$status" = 0 ]; then
    sed -n '/^Reproduction successful/,/^However/p' "$log" | grep -E '\.deb$|successful'
    rm -rf "$out"
else
    tail -n 30 "$log"
    echo "FAIL: the two builds differ or one failed; diffoscope's report is under $out/artifacts"
    exit 1
fi
