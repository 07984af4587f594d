#!/bin/sh
# Checks an installed tree of the package (a DESTDIR, or a .deb unpacked) the way a desktop and
# Debian read it. Usage: check-tree.sh ROOT VERSION. Prints what is wrong and exits 1, or 0.
set -u
root=${1:?usage: check-tree.sh ROOT VERSION}
version=${2:?usage: check-tree.sh ROOT VERSION}
share=$root/usr/share
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Hints count too: a desktop shows an entry with a hint, but files it under a guess.
desktop=$share/applications/orvalis.desktop
if [ -f "$desktop" ]; then
    out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
    [ -x "$root/usr/bin/$exec" ] || fail "the desktop entry starts '$exec', which is not in /usr/bin"
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ "$icon" = orvalis ] || fail "the desktop entry names the icon '$icon', the tree has 'orvalis'"
else
    fail "no $desktop"
fi

# Also finds the desktop entry each component launches.
out=$(appstreamcli validate-tree --no-net "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
set -- "$share"/metainfo/*.metainfo.xml
[ -f "$1" ] || fail "no metainfo file in $share/metainfo"
for metainfo in "$@"; do
    [ -f "$metainfo" ] || continue
    grep -q "<release version=\"$version\"" "$metainfo" || fail "$metainfo has no release $version"
done

# A theme trusts the folder's name; an image of another size is scaled by some desktops and
# skipped by others.
sizes=$(grep -v '^#' "$(dirname "$0")/icons/sizes") || fail "no list of icon sizes beside check-tree.sh"
for size in $sizes; do
    png=$share/icons/hicolor/${size}x${size}/apps/orvalis.png
    if [ -f "$png" ]; then
        # The width and height of the IHDR chunk, big-endian, at bytes 16 to 23.
        dims=$(od -An -tu1 -j16 -N8 "$png" |
            awk '{ printf "%dx%d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }')
        [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
    else
        fail "no $png"
    fi
done
grep -q '<svg' "$share/icons/hicolor/scalable/apps/orvalis.svg" 2>/dev/null ||
    fail "no scalable icon"

# The manual page as man reads it: compressed, through the preprocessors its first line asks
# for, without a warning. A table without tbl is no error to groff, only unreadable.
man=$share/man/man1/orvalis.1.gz
if gzip -t "$man" 2>/dev/null; then
    page=$(gzip -dc "$man")
    tbl=
    if printf '%s\n' "$page" | head -n 1 | grep -q "^'\\\\\" [a-z]*t"; then
        tbl=-t
    elif printf '%s\n' "$page" | grep -q '^\.TS'; then
        fail "the manual page has a table, but its first line does not ask for tbl"
    fi
    out=$(printf '%s\n' "$page" | groff $tbl -man -Tutf8 -ww -z 2>&1)
    [ -z "$out" ] || fail "groff on the manual page: $out"
    printf '%s\n' "$page" | grep -q "^\.TH ORVALIS 1 .*\"Orvalis $version\"" ||
        fail "the manual page is not that of version $version"
else
    fail "no compressed manual page at $man"
fi

doc=$share/doc/orvalis
if gzip -t "$doc/changelog.gz" 2>/dev/null; then
    gzip -dc "$doc/changelog.gz" | head -n 1 | grep -q "^orvalis ($version) " ||
        fail "the changelog's last entry is not version $version"
else
    fail "no compressed changelog at $doc/changelog.gz"
fi
head -n 1 "$doc/copyright" 2>/dev/null |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$doc/copyright is not in the machine-readable format"

[ "$failures" = 0 ] || exit 1
echo "installed tree in order: desktop entry, metainfo, icons, manual page, changelog, copyright"
