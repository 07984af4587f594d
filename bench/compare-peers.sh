#!/usr/bin/env bash
# Runs digest-bench side by side with the command-line hash tools on the same cached files and
# prints one table: per algorithm the median time of ours and of the fastest tool, their ratio,
# the engine against the hash alone (--raw) and the window's callback against none; then a
# cold-cache run (root only: the page cache is dropped before each run) and the peak memory on
# a small and a large file. Every tool's median throughput goes to DATA for bench/chart.py.
# Times are of the hashing alone: see "startup" below.
# Usage: bench/compare-peers.sh [BUILD_DIR]
#   ROUNDS (5), BIG_MIB (1024), SLOW_MIB (256), COLD_MIB (2048), COLD_ROUNDS (3),
#   ALGS ("MD2 ... GOST"), COLD_ALGS ("SHA256 SHA1"), DATA (build/bench-peers.tsv)
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"

build=${1:-build}
bench=$build/bin/digest-bench
rounds=${ROUNDS:-5}
big_mib=${BIG_MIB:-1024}    # MD4, MD5, SHA-1, SHA-2
slow_mib=${SLOW_MIB:-256}   # MD2 and GOST R 34.11-94, many times slower
cold_mib=${COLD_MIB:-2048}
cold_rounds=${COLD_ROUNDS:-3}
cold_algs=${COLD_ALGS:-"SHA256 SHA1"}
data=${DATA:-$build/bench-peers.tsv}

[[ -x $bench ]] || { echo "no $bench: build it first (cmake --build $build --target digest-bench)" >&2; exit 1; }
load_row_names "$bench"
algs=${ALGS:-${row_names[*]}}

work=$(mktemp -d "${TMPDIR:-/tmp}/orvalis-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c "${big_mib}M" /dev/urandom >"$work/big"
head -c "${slow_mib}M" "$work/big" >"$work/slow"
cat "$work/big" "$work/slow" >/dev/null   # in the page cache from now on

file_of() { case $1 in MD2|GOST) echo "$work/slow";; *) echo "$work/big";; esac; }
mib_of() { case $1 in MD2|GOST) echo "$slow_mib";; *) echo "$big_mib";; esac; }

# The tools that have each algorithm: "name|command" (the file is appended).
peers_of() {
    local lower=${1,,}
    case $1 in
        MD2)  echo "nettle-hash|nettle-hash -a md2" ;;
        MD4)  echo "openssl|openssl dgst -provider default -provider legacy -md4"
              echo "rhash|rhash --md4"
              echo "nettle-hash|nettle-hash -a md4" ;;
        GOST) echo "rhash|rhash --gost94-cryptopro"
              echo "nettle-hash|nettle-hash -a gosthash94cp" ;;
        *)    echo "openssl|openssl dgst -$lower"
              echo "rhash|rhash --$lower"
              echo "nettle-hash|nettle-hash -a $lower"
              echo "coreutils|${lower}sum" ;;
    esac
}

# Seconds of one run, its standard output kept in $work/out.
timed() {
    local start end
    start=$(date +%s%N)
    "$@" >"$work/out" 2>"$work/err" || { echo "failed: $* ($(cat "$work/err"))" >&2; return 1; }
    end=$(date +%s%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.6f\n", (e - s) / 1e9 }'
}
hex_of() { tr -d ' ' <"$work/out" | grep -oiE '[0-9a-f]{32,}' | head -n1 | tr 'a-f' 'A-F'; }
# digest-bench's own SECONDS column: the computation alone, without the window's start-up.
own_seconds() { awk 'NR == 1 { print $3 }' "$work/out"; }
times_of() { awk -v a="$2" -v n="$3" '$1 == a && $2 == n { print $3 }' "$1"; }  # TIMES ALG NAME
# "name median" of every tool in TIMES that has ALG; ours and our other measurements left out.
tool_medians() {  # TIMES ALG
    local name
    awk -v a="$2" '$1 == a && $2 !~ /^(ours|raw|window)$/ { print $2 }' "$1" | sort -u |
        while read -r name; do
            echo "$name $(times_of "$1" "$2" "$name" | median)"
        done
}
fastest() { tool_medians "$@" | sort -g -k2 | head -n 1; }  # TIMES ALG -> "name median"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Ours is digest-bench's own SECONDS, the computation without the process's start; a tool's
# time is its run less its start-up, the median of runs over an empty file.
: >"$work/empty"
declare -A startup
for alg in $algs; do
    while IFS='|' read -r name cmd; do
        [[ -n ${startup[$alg.$name]:-} ]] && continue
        for _ in 1 2 3; do
            # shellcheck disable=SC2086
            timed $cmd "$work/empty"
        done | median >"$work/startup"
        startup[$alg.$name]=$(cat "$work/startup")
    done < <(peers_of "$alg")
done
net() { awk -v t="$1" -v s="$2" 'BEGIN { printf "%.6f\n", t - s }'; }

# One round runs every tool once on every algorithm, so a slow spell of the machine falls on
# all of them alike.
: >"$work/times"
for round in $(seq "$rounds"); do
    for alg in $algs; do
        row=$(row_of "$alg"); file=$(file_of "$alg")
        timed "$bench" "$row" "$file" >/dev/null; echo "$alg ours $(own_seconds)" >>"$work/times"
        ours_hex=$(cut -d' ' -f1 "$work/out")
        while IFS='|' read -r name cmd; do
            # shellcheck disable=SC2086
            t=$(timed $cmd "$file"); echo "$alg $name $(net "$t" "${startup[$alg.$name]}")" >>"$work/times"
            if [[ $round == 1 && $(hex_of) != "$ours_hex" ]]; then
                echo "$alg: $name gives $(hex_of), ours $ours_hex" >&2; exit 1
            fi
        done < <(peers_of "$alg")
        timed "$bench" --callback window "$row" "$file" >/dev/null
        echo "$alg window $(own_seconds)" >>"$work/times"
        "$bench" --raw "$row" "$file" >"$work/out"
        awk -v a="$alg" '/^raw/ { sub("engine/raw=", "", $6); print a, "raw", $6 }' "$work/out" >>"$work/times"
    done
    echo "round $round of $rounds done" >&2
done

echo "# median of $rounds rounds, cached files" >"$data"
printf '%-7s %8s %8s %-12s %7s %8s %9s\n' alg ours_s peer_s fastest_peer ratio eng/raw window/none
for alg in $algs; do
    ours=$(times_of "$work/times" "$alg" ours | median)
    mb=$(awk -v m="$(mib_of "$alg")" 'BEGIN { print m * 1048576 / 1e6 }')
    while read -r name m; do
        echo "$alg $name $(awk -v b="$mb" -v t="$m" 'BEGIN { printf "%.1f", b / t }')" >>"$data"
    done < <(echo "ours $ours"; tool_medians "$work/times" "$alg")
    read -r best_name best < <(fastest "$work/times" "$alg")
    # engine/raw is a throughput ratio; its inverse reads as "the engine takes x of the hash's time".
    raw=$(times_of "$work/times" "$alg" raw | median)
    window=$(times_of "$work/times" "$alg" window | median)
    printf '%-7s %8.3f %8.3f %-12s %7s %8s %9s\n' "$alg" "$ours" "$best" "$best_name" \
        "$(ratio "$ours" "$best")" "$raw" "$(ratio "$ours" "$window")"
done
echo "ratio: our time / the fastest tool's; eng/raw: engine throughput / hash alone; window/none: throughput with the window's callback / none"

if [[ $(id -u) == 0 && -w /proc/sys/vm/drop_caches ]]; then
    head -c "${cold_mib}M" /dev/urandom >"$work/cold"
    : >"$work/cold-times"
    for _ in $(seq "$cold_rounds"); do
        for alg in $cold_algs; do
            row=$(row_of "$alg")
            sync; echo 3 >/proc/sys/vm/drop_caches
            timed "$bench" "$row" "$work/cold" >/dev/null
            echo "$alg ours $(own_seconds)" >>"$work/cold-times"
            while IFS='|' read -r name cmd; do
                sync; echo 3 >/proc/sys/vm/drop_caches
                # shellcheck disable=SC2086
                t=$(timed $cmd "$work/cold")
                echo "$alg $name $(net "$t" "${startup[$alg.$name]:-0}")" >>"$work/cold-times"
            done < <(peers_of "$alg")
        done
    done
    rm -f "$work/cold"
    printf '\n%-7s %8s %8s %-12s %7s   (cold cache, %d MiB, %d rounds)\n' alg ours_s peer_s fastest_peer ratio "$cold_mib" "$cold_rounds"
    for alg in $cold_algs; do
        ours=$(times_of "$work/cold-times" "$alg" ours | median)
        read -r best_name best < <(fastest "$work/cold-times" "$alg")
        printf '%-7s %8.3f %8.3f %-12s %7s\n' "$alg" "$ours" "$best" "$best_name" "$(ratio "$ours" "$best")"
    done
else
    echo "(cold-cache runs skipped: dropping the page cache needs root)"
fi

if [[ -x /usr/bin/time ]]; then
    head -c 64M "$work/big" >"$work/small"
    truncate -s 4G "$work/huge"   # a sparse file: its holes read as zeros and cost no disk
    row=$(row_of SHA1)
    small=$(/usr/bin/time -f %M "$bench" "$row" "$work/small" 2>&1 >/dev/null)
    huge=$(/usr/bin/time -f %M "$bench" "$row" "$work/huge" 2>&1 >/dev/null)
    printf '\npeak memory (KiB, SHA1): 64 MiB file %s, 4 GiB file %s\n' "$small" "$huge"
fi
echo "throughputs written to $data"
