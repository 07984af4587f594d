#!/usr/bin/env bash
# The measuring tool's own faults: what it accepts as a row, the rows' names, the count it
# prints, its raw cross-check on a file whose size says nothing, a result it cannot write, and
# buffers that do not fit a memory limit.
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

# Under a memory limit the tool's own buffers may not fit, which must fail the file with a
# message and exit 1, not abort the tool. (Near 83 MB Qt's own start-up may abort before the
# tool runs at all, so no limit there is exact enough for a test.) A sanitizer reserves more
# address space than any such limit leaves, so its builds cannot be run under one.
if readelf -d "$bench" | grep -q 'NEEDED.*lib[at]san'; then
    echo "memory limits not tried: $bench is built with a sanitizer"
    echo "ok"
    exit 0
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/digest-bench-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The raw copy of a large file holds 256 MiB, more than 200000 KiB leave; the next file is
# measured all the same.
truncate -s 300M "$work/sparse"
status=0
(ulimit -v 200000 && exec "$bench" --raw 2 "$work/sparse" /proc/version) >"$work/out" 2>"$work/err" ||
    status=$?
[[ $status == 1 ]] || fail "--raw on 300 MiB within 200000 KiB exits $status: $(cat "$work/err")"
grep -q "sparse: out of memory" "$work/err" || fail "no out-of-memory message: $(cat "$work/err")"
grep -q " /proc/version$" "$work/out" || fail "the file after the failed one was not measured"
echo "ok"
