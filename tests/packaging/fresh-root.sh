#!/bin/sh
# Sourced by the scripts that check the package in a new Debian 12 root: runs the calling
# script again inside a mount namespace of its own, then makes the root there with debootstrap.
# The root's mounts end with the namespace: none can be left behind, and none can carry the
# removal of the root into the machine's own /dev.

# In the outer call: runs "$0" ARG once more in a private mount namespace, with the root's path
# in ORVALIS_FRESH_ROOT, removes the root unless KEEP=1 or something is still mounted under it,
# and exits with the inner run's status. In the inner call: returns at once.
fresh_root_enter() {  # NAME ARG
    [ -n "${ORVALIS_FRESH_ROOT:-}" ] && return 0
    [ "$(id -u)" = 0 ] || { echo "$1: debootstrap and chroot need root" >&2; exit 1; }
    command -v debootstrap >/dev/null || {
        apt-get -q update >/dev/null && apt-get install -y -q --no-install-recommends debootstrap >/dev/null
    }
    fresh_work=$(mktemp -d "/var/tmp/orvalis-$1.XXXXXX")
    fresh_status=0
    ORVALIS_FRESH_ROOT=$fresh_work/root unshare --mount --propagation private sh "$0" "$2" ||
        fresh_status=$?
    if [ "${KEEP:-0}" = 1 ]; then
        echo "kept $fresh_work"
    elif grep -q " $fresh_work/" /proc/mounts; then
        echo "$1: something is still mounted under $fresh_work; not removing it" >&2
        fresh_status=1
    else
        rm -rf --one-file-system "$fresh_work"
    fi
    exit "$fresh_status"
}

# The mirror this machine already uses for its release (not its security archive), from either
# format of apt's sources; MIRROR overrides it.
fresh_root_mirror() {
    if [ -n "${MIRROR:-}" ]; then
        echo "$MIRROR"
        return
    fi
    {
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed 's/\[[^]]*\]//' | awk '$1 == "deb" && $3 !~ /security/ { print $2 }'
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
            awk -v RS= '!/security/ && /Types:[^\n]*deb/ { if (match($0, /URIs: *[^ \n]+/)) {
                u = substr($0, RSTART, RLENGTH); sub(/URIs: */, "", u); print u } }'
    } | head -n 1
}

# Makes a minimal bookworm in ROOT and mounts its proc. debootstrap makes the root's own device
# nodes; only proc comes from outside.
fresh_root_make() {  # NAME ROOT
    fresh_mirror=$(fresh_root_mirror)
    [ -n "$fresh_mirror" ] || { echo "$1: no Debian mirror in apt's sources; set MIRROR" >&2; exit 1; }
    echo "debootstrap bookworm"
    debootstrap --variant=minbase bookworm "$2" "$fresh_mirror" >"$2.debootstrap.log" 2>&1 ||
        { tail -n 20 "$2.debootstrap.log"; exit 1; }
    for node in null zero urandom tty; do
        [ -c "$2/dev/$node" ] || { echo "FAIL: debootstrap made no /dev/$node"; exit 1; }
    done
    mount -t proc proc "$2/proc"
}
