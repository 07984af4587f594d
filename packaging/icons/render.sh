#!/bin/sh
# Renders the icon's PNG sizes from orvalis.svg (rsvg-convert, Debian package librsvg2-bin).
# The PNGs are committed; run this again after changing the drawing.
set -eu
cd "$(dirname "$0")"
command -v rsvg-convert >/dev/null || { echo "render.sh needs rsvg-convert: apt-get install librsvg2-bin" >&2; exit 1; }
grep -v '^#' sizes | while read -r size; do
    rsvg-convert --width "$size" --height "$size" --output "orvalis-$size.png" orvalis.svg
done
