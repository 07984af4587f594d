#!/usr/bin/env bash
# The measuring tool's own faults: what it accepts as a row, the rows' names, the count it
# prints, its raw cross-check on a file whose size says nothing, and a result it cannot write.
set -euo pipefail
bench=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

for row in "" " 3" "+3" "3 " 8 07 -1 x; do
    status=0
    "$bench" "$row" /proc/version >/dev/null 2>&1 || status=$?
    [[ $status == 2 ]] || fail "row '$row' gave exit $status, not the usage's 2"
done

# The benchmark scripts know the rows only by these names: one for each row the tool takes, in
# row order, told apart here by the digest's length.
declare -A hex_digits=([MD2]=32 [MD4]=32 [MD5]=32 [SHA1]=40 [SHA256]=64 [SHA384]=96
    [SHA512]=128 [GOST]=64)
mapfile -t names < <("$bench" --rows)
(( ${#names[@]} == ${#hex_digits[@]} )) || fail "--rows names ${#names[@]} rows: ${names[*]}"
for row in "${!names[@]}"; do
    name=${names[$row]}
    read -r digest _ < <("$bench" "$row" /proc/version)
    [[ ${#digest} == "${hex_digits[$name]:-}" ]] ||
        fail "row $row is named '$name', but its digest has ${#digest} digits"
done
status=0
"$bench" "${#names[@]}" /proc/version >/dev/null 2>&1 || status=$?
[[ $status == 2 ]] || fail "row ${#names[@]}, past the last named row, gave exit $status"

# The kernel's files claim a size of 0 and still give their text.
expected=$(wc -c </proc/version)
for mode in none count; do
    read -r _ bytes _ < <("$bench" --callback "$mode" 2 /proc/version)
    [[ $bytes == "$expected" ]] || fail "$mode: BYTES $bytes, but $expected bytes were hashed"
done
"$bench" --raw 2 /proc/version >/dev/null || fail "--raw reports a mismatch on /proc/version"

status=0
"$bench" 2 /proc/version >/dev/full 2>/dev/null || status=$?
[[ $status != 0 ]] || fail "a result written to a full device exits 0"
echo "ok"
