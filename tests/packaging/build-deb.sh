#!/bin/sh
# Builds the .deb from the build into a scratch folder, as `make package` does, and checks it.
# Usage: build-deb.sh BUILD_DIR CHECK_SCRIPT
set -eu
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$1/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log"; exit 1; }
set -- "$2" "$out"/orvalis_*.deb
[ -f "$2" ] || { echo "FAIL: cpack made no orvalis_*.deb"; cat "$out/cpack.log"; exit 1; }
sh "$@"
