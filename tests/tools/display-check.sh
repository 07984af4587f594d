#!/bin/sh
# tools/display-check, which make run asks before it starts the window, against a real X server
# that wants a cookie: only a client holding the cookie gets in, and a display with no server
# behind it does not answer. Usage: display-check.sh DISPLAY_CHECK
set -u
check=${1:?usage: display-check.sh DISPLAY_CHECK}
dir=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server"; rm -rf "$dir"' EXIT
failures=0
expect() { # WANTED_STATUS DISPLAY XAUTHORITY WHAT
    DISPLAY=$2 XAUTHORITY=$3 "$check"
    status=$?
    if [ "$status" = "$1" ]; then echo "ok: $4"; else echo "FAIL: $4: status $status"; failures=$((failures + 1)); fi
}

: >"$dir/server"
: >"$dir/client"
cookie=$(od -An -tx1 -N16 /dev/urandom | tr -d ' \n')
# The server takes every cookie in its file; a client picks the one filed under its display.
xauth -q -f "$dir/server" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
mkfifo "$dir/displayfd"
Xvfb -displayfd 3 -auth "$dir/server" -nolisten tcp 3>"$dir/displayfd" 2>"$dir/xvfb.log" &
server=$!
read -r number <"$dir/displayfd" || { echo "FAIL: Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
xauth -q -f "$dir/client" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
: >"$dir/none"

expect 0 ":$number" "$dir/client" "the server answers a client with its cookie"
expect 1 ":$number" "$dir/none" "the server refuses a client without the cookie"
kill "$server" && wait "$server" 2>/dev/null
server=
expect 1 ":$number" "$dir/client" "a display whose server has ended does not answer"
expect 1 "no-such-display" "$dir/client" "a DISPLAY that names no display does not answer"
[ "$failures" = 0 ]
