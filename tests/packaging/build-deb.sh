#!/bin/sh
# Builds the source package and the .deb from it with dpkg-buildpackage into OUT_DIR, as `make
# package` does, checks the build log with blhc, then the .deb and the .changes with
# CHECK_SCRIPT (packaging/check-deb.sh). The source is every file git knows of in this tree
# (tracked ones as they are now, and new ones it does not ignore), so build folders stay out.
# Usage: build-deb.sh OUT_DIR [CHECK_SCRIPT]   (DEB_BUILD_OPTIONS is passed on; unset, the build
# uses every CPU)
set -eu
out=${1:?usage: build-deb.sh OUT_DIR [CHECK_SCRIPT]}
check=${2:-}
top=$(cd "$(dirname "$0")/../.." && pwd)
version=$(dpkg-parsechangelog -l "$top/debian/changelog" -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
src=$out/orvalis-$version
rm -rf "$src"
rm -f "$out"/orvalis_"$version"[._]* "$out"/orvalis-dbgsym_"$version"_*
mkdir "$src"
# A file deleted but not yet committed is still listed; tar passes over it.
(cd "$top" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$src"
log=$out/orvalis_$version.build.log
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS-parallel=$(nproc)}"
echo "dpkg-buildpackage -us -uc in $src (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS)"
(cd "$src" && dpkg-buildpackage -us -uc) >"$log" 2>&1 || { tail -n 30 "$log"; echo "FAIL: dpkg-buildpackage; log: $log"; exit 1; }
rm -rf "$src"
# Every compiler and linker line must carry the hardening flags dpkg handed out.
flags=$(blhc "$log" 2>&1) || { printf '%s\n' "$flags" | head -n 20; echo "FAIL: blhc on $log"; exit 1; }
[ -z "$flags" ] || { printf '%s\n' "$flags" | head -n 20; echo "FAIL: blhc on $log"; exit 1; }
echo "blhc: every build line hardened"
deb=$out/orvalis_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
[ -f "$deb" ] || { echo "FAIL: dpkg-buildpackage made no $deb"; exit 1; }
echo "Source package: $out/orvalis_$version.dsc"
echo "Package: $deb"
[ -z "$check" ] || sh "$check" "$deb" "${deb%.deb}.changes"
