#!/bin/sh
# Installs the .deb into a new Debian 12 root made by debootstrap, as a user of a fresh system
# would, and starts the program there: apt must pull in every library, and the program must come
# up on the offscreen platform and on a real X server. A one-off check, not run by ctest: it
# needs root, the network to the Debian mirror and a few minutes.
# Usage: fresh-debian.sh DEB   (MIRROR=... overrides the mirror; KEEP=1 keeps the root)
set -eu
deb=$(realpath "${1:?usage: fresh-debian.sh DEB}")
# shellcheck source=SCRIPTDIR/fresh-root.sh
. "$(dirname "$0")/fresh-root.sh"
fresh_root_enter fresh-debian "$deb"
root=$ORVALIS_FRESH_ROOT

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

fresh_root_make fresh-debian.sh "$root"
cp "$deb" "$root/tmp/"
name=$(basename "$deb")

echo "apt-get install ./$name"
in_root apt-get -q update >/dev/null
in_root sh -c "DEBIAN_FRONTEND=noninteractive apt-get install -y /tmp/$name" >"$root/tmp/install.log" 2>&1 ||
    { tail -n 20 "$root/tmp/install.log"; exit 1; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$root/tmp/install.log"
# shellcheck disable=SC2016  # dpkg-query's own fields, not the shell's
in_root dpkg-query -W -f='${Package} ${Version} ${db:Status-Status}\n' orvalis

missing=$(in_root ldd /usr/bin/orvalis | grep 'not found' || true)
[ -z "$missing" ] || { echo "FAIL: libraries not found:"; echo "$missing"; exit 1; }
echo "ldd: every library found"

# The program runs until it is stopped; timeout's 124 says it was still running.
started() {
    status=0
    in_root "$@" >"$root/tmp/run.log" 2>&1 || status=$?
    if [ "$status" = 124 ]; then
        echo "ok: still running after 5 s"
        sed 's/^/  said: /' "$root/tmp/run.log"
    else
        echo "FAIL: exited with $status:"; cat "$root/tmp/run.log"; exit 1
    fi
}
in_root install -d -m 0700 /run/user/0
echo "QT_QPA_PLATFORM=offscreen orvalis"
started env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/run/user/0 timeout 5 orvalis

# Only now a server to show it on, so that the check above ran on what the package pulled in.
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends xvfb xauth' >/dev/null 2>&1
echo "xvfb-run orvalis (the X11 platform)"
started env XDG_RUNTIME_DIR=/run/user/0 xvfb-run -a timeout 5 orvalis
echo "the package installs and the program starts on a fresh Debian 12"
