#!/bin/sh
# Makes the locales that the tests in other languages run under, in DIR, for LOCPATH: the
# machine's own locales stay as they are.
#
#   make-locales.sh DIR NAME.UTF-8...
# A locale whose source this machine lacks (Debian's package locales) is left out, with a word;
# the tests that need it say so.
set -eu
dir=$1
shift
mkdir -p "$dir"
for name; do
    [ -f "$dir/$name/LC_CTYPE" ] && continue
    source=${name%.UTF-8}
    if [ ! -e "/usr/share/i18n/locales/$source" ]; then
        echo "no source for the locale $source here (Debian's package locales)"
        continue
    fi
    rm -rf "$dir/$name.new"
    localedef -i "$source" -f UTF-8 "$dir/$name.new"
    mv "$dir/$name.new" "$dir/$name"
done
