#!/bin/sh
# Checks a built .deb: its files as a desktop and Debian read them (check-tree.sh), then
# lintian's verdict, where an error or a warning fails. Usage: check-deb.sh DEB
set -u
deb=${1:?usage: check-deb.sh DEB}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree" || exit 1
sh "$(dirname "$0")/check-tree.sh" "$tree" "$(dpkg-deb -f "$deb" Version)" || exit 1
# Lintian only advises against root; the package is not built or installed here.
out=$(lintian --fail-on error,warning "$deb" 2>&1)
status=$?
out=$(printf '%s\n' "$out" | grep -v '^running with root privileges')
[ -z "$out" ] || printf '%s\n' "$out"
[ "$status" = 0 ] || { echo "FAIL: lintian on $deb"; exit 1; }
echo "lintian: no error or warning"
