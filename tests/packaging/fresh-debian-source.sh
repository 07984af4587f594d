#!/bin/sh
# Builds the source package in a new Debian 12 root made by debootstrap, with only the build
# dependencies that debian/control names (apt-get build-dep), as an unprivileged user; installs
# the .deb, starts the program on an Xvfb, then removes and purges it and shows that none of its
# files is left and that apt and dpkg warned of nothing. A one-off check, not run by ctest: it
# needs root, the network to the Debian mirror and several minutes.
# Usage: fresh-debian-source.sh DSC   (MIRROR=... overrides the mirror; KEEP=1 keeps the root)
set -eu
dsc=$(realpath "${1:?usage: fresh-debian-source.sh DSC}")
# shellcheck source=SCRIPTDIR/fresh-root.sh
. "$(dirname "$0")/fresh-root.sh"
fresh_root_enter fresh-debian-source "$dsc"
root=$ORVALIS_FRESH_ROOT

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }
# By number: chroot may look names up in the machine's own user list.
as_builder() { chroot --userspec="$builder" "$root" env -i PATH=/usr/bin:/bin \
    HOME=/home/builder LANG=C.UTF-8 "$@"; }
fail() { echo "FAIL: $*"; exit 1; }
# apt's and dpkg's complaints: "W:"/"E:" lines, "warning:" and "error:" from dpkg and its scripts.
complaints() { grep -Ei '^(W|E): |warning|error' "$1" || true; }

fresh_root_make fresh-debian-source.sh "$root"
# Without /dev/pts apt cannot open the terminal for its log and says so as an error; dpkg's
# output goes to the logs here anyway.
echo 'Dpkg::Use-Pty "0";' >"$root/etc/apt/apt.conf.d/90no-pty"
in_root useradd --create-home builder
builder=$(awk -F: '$1 == "builder" { print $3 ":" $4 }' "$root/etc/passwd")
src=/home/builder/src
in_root install -d -o builder -g builder "$src"
files=$(awk '/^Files:/ { f = 1; next } f && /^ / { print $3; next } { f = 0 }' "$dsc")
for f in "$(basename "$dsc")" $files; do
    cp "$(dirname "$dsc")/$f" "$root$src/"
done
chown -R --reference="$root$src" "$root$src"

echo "apt-get build-dep ./$(basename "$dsc")"
in_root apt-get -q update >/dev/null
in_root sh -c "cd $src && apt-get build-dep -y -q ./$(basename "$dsc")" >"$root/tmp/build-dep.log" 2>&1 ||
    { tail -n 20 "$root/tmp/build-dep.log"; fail "apt-get build-dep"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$root/tmp/build-dep.log"

echo "dpkg-buildpackage -us -uc -b, as the user builder"
as_builder sh -c "cd $src && dpkg-source -x $(basename "$dsc") tree" >"$root/tmp/extract.log" 2>&1 ||
    { cat "$root/tmp/extract.log"; fail "dpkg-source -x"; }
as_builder sh -c "cd $src/tree && DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc -b" \
    >"$root/tmp/build.log" 2>&1 || { tail -n 30 "$root/tmp/build.log"; fail "dpkg-buildpackage"; }
grep -E '^(100% tests passed|dpkg-deb: building)' "$root/tmp/build.log"
deb=$(cd "$root$src" && ls orvalis_*_*.deb)
# A folder apt's own user may read, so that it installs without a notice.
install -d -m 0755 "$root/tmp/deb"
install -m 0644 "$root$src/$deb" "$root/tmp/deb/"

echo "apt-get install ./$deb"
in_root apt-get install -y -q "/tmp/deb/$deb" >"$root/tmp/install.log" 2>&1 ||
    { tail -n 20 "$root/tmp/install.log"; fail "apt-get install"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$root/tmp/install.log"
said=$(complaints "$root/tmp/install.log")
[ -z "$said" ] || { printf '%s\n' "$said"; fail "the installation warned"; }
echo "installed without a warning"
in_root dpkg -L orvalis >"$root/tmp/files"
# shellcheck disable=SC2016  # expanded by the root's shell
echo "dpkg -L orvalis: $(wc -l <"$root/tmp/files") paths, $(in_root sh -c \
    'n=0; while read -r p; do [ -d "$p" ] || n=$((n + 1)); done </tmp/files; echo $n') of them files"

# Only now a server to show it on. timeout's 124 says the program was still running.
in_root apt-get install -y -q --no-install-recommends xvfb xauth >/dev/null 2>&1 || fail "installing xvfb"
in_root install -d -m 0700 /run/user/0
status=0
in_root env XDG_RUNTIME_DIR=/run/user/0 xvfb-run -a timeout 5 orvalis >"$root/tmp/run.log" 2>&1 || status=$?
[ "$status" = 124 ] || { cat "$root/tmp/run.log"; fail "orvalis on Xvfb exited with $status"; }
echo "xvfb-run orvalis: still running after 5 s"
sed 's/^/  said: /' "$root/tmp/run.log"

# Every file of the list must be gone; a folder may stay only while another package owns it.
# And by name, anywhere outside the build: nothing the package or its scripts made.
# shellcheck disable=SC2016  # dpkg-query's fields and the root's shell expand these
gone() {
    in_root dpkg-query -W -f='${db:Status-Abbrev}\n' orvalis 2>/dev/null | grep -q '^.[^n]' &&
        fail "dpkg still knows orvalis after $1"
    left=$(in_root sh -c 'while read -r p; do
        if [ "$p" = /. ]; then :
        elif [ -d "$p" ]; then dpkg-query -S "$p" >/dev/null 2>&1 || echo "$p"
        elif [ -e "$p" ] || [ -L "$p" ]; then echo "$p"; fi
    done </tmp/files')
    [ -z "$left" ] || { printf '%s\n' "$left"; fail "$1 left these behind"; }
    found=$(in_root find / -xdev -path "$src" -prune -o -path /tmp -prune -o -name '*orvalis*' -print)
    [ -z "$found" ] || { printf '%s\n' "$found"; fail "files named after the package are left after $1"; }
    echo "after $1: none of its files is left, and nothing named after it outside the build"
}
# With no conffiles and no maintainer scripts, a removal leaves dpkg nothing to purge; so the
# purge gets an installed package of its own.
for step in remove purge; do
    [ "$step" = purge ] && { in_root apt-get install -y -q "/tmp/deb/$deb" >"$root/tmp/install2.log" 2>&1 ||
        { tail -n 20 "$root/tmp/install2.log"; fail "installing again"; }; }
    echo "apt-get $step orvalis"
    in_root apt-get "$step" -y -q orvalis >"$root/tmp/$step.log" 2>&1 ||
        { cat "$root/tmp/$step.log"; fail "apt-get $step"; }
    said=$(complaints "$root/tmp/$step.log")
    [ -z "$said" ] || { printf '%s\n' "$said"; fail "apt-get $step warned"; }
    grep -E '^(Removing|Purging) ' "$root/tmp/$step.log" | sed 's/^/  /'
    gone "apt-get $step"
done
echo "the source package builds, installs, runs and purges cleanly on a fresh Debian 12"
