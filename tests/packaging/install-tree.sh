#!/bin/sh
# Installs the build into a scratch folder under /usr, as the package does, and checks the tree.
# Usage: install-tree.sh BUILD_DIR CHECK_SCRIPT VERSION
set -eu
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
DESTDIR=$tree cmake --install "$1" --prefix /usr >/dev/null
sh "$2" "$tree" "$3"
