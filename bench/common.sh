# Sourced by the benchmark scripts: the catalogue's rows by name, and the median of a column.
# shellcheck shell=bash

load_row_names() {  # DIGEST_BENCH -> row_names, the names of the rows it takes, in row order
    mapfile -t row_names < <("$1" --rows)
    if ((${#row_names[@]} == 0)); then
        echo "$1 --rows named no rows" >&2
        return 1
    fi
}

row_of() {  # NAME -> the catalogue row digest-bench takes (after load_row_names)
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
