#!/bin/sh
# Checks a built .deb: its files as a desktop and Debian read them (check-tree.sh), the program's
# hardening, the libraries it loads against its dependencies (check-libs.sh), then lintian's
# verdict on the .deb, or on everything a .changes lists (the source package too), where an
# error or a warning fails. Usage: check-deb.sh DEB [CHANGES]
set -u
deb=${1:?usage: check-deb.sh DEB [CHANGES]}
judged=${2:-$deb}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree" || exit 1
sh "$(dirname "$0")/check-tree.sh" "$tree" "$(dpkg-deb -f "$deb" Version)" || exit 1
# Debian 12's start files carry no IBT or SHSTK property, so no program there has control flow
# protection to find.
hardening-check --nocfprotection "$tree/usr/bin/orvalis" >"$tree.hardening" 2>&1 ||
    { cat "$tree.hardening"; rm -f "$tree.hardening"; echo "FAIL: hardening-check"; exit 1; }
rm -f "$tree.hardening"
echo "hardening-check: PIE, stack protector, fortify, RELRO, BIND_NOW"
bash "$(dirname "$0")/check-libs.sh" "$deb" || { echo "FAIL: check-libs.sh"; exit 1; }
# Lintian only advises against root; the package is not built or installed here.
out=$(lintian --fail-on error,warning "$judged" 2>&1)
status=$?
out=$(printf '%s\n' "$out" | grep -v '^running with root privileges')
[ -z "$out" ] || printf '%s\n' "$out"
[ "$status" = 0 ] || { echo "FAIL: lintian on $judged"; exit 1; }
echo "lintian on $(basename "$judged"): no error or warning"
