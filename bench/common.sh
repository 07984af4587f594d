# Sourced by the benchmark scripts: the catalogue's rows by name, and the median of a column.
# shellcheck shell=bash
row_names=(MD2 MD4 MD5 SHA1 SHA256 SHA384 SHA512 GOST)

row_of() {  # NAME -> the catalogue row digest-bench takes
    local i
    for i in "${!row_names[@]}"; do
        [[ ${row_names[$i]} == "$1" ]] && { echo "$i"; return 0; }
    done
    echo "unknown algorithm $1" >&2
    return 1
}

median() {  # numbers on stdin, one per line
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
