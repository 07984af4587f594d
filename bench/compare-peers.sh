#!/usr/bin/env bash
# Runs digest-bench side by side with the command-line hash tools on the same cached files and
# prints, per algorithm, the median time of each, the ratio ours/fastest tool and the ratio of
# the engine's throughput to the hash alone (--raw), plus the peak memory on a small and a
# large file. Usage: bench/compare-peers.sh [BUILD_DIR]   (ROUNDS, BIG_MIB, SLOW_MIB, ALGS)
set -euo pipefail
source "$(dirname "$0")/common.sh"

build=${1:-build}
bench=$build/bin/digest-bench
rounds=${ROUNDS:-5}
big_mib=${BIG_MIB:-1024}     # MD4, MD5, SHA-1, SHA-2
slow_mib=${SLOW_MIB:-256}    # MD2 and GOST R 34.11-94, some 50 times slower
algs=${ALGS:-"MD2 MD4 MD5 SHA1 SHA256 SHA384 SHA512 GOST"}

[[ -x $bench ]] || { echo "no $bench: build it first (cmake --build $build --target digest-bench)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/orvalis-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c "${big_mib}M" /dev/urandom >"$work/big"
head -c "${slow_mib}M" "$work/big" >"$work/slow"
head -c 1M "$work/big" >"$work/small"
cat "$work/big" "$work/slow" "$work/small" >/dev/null   # in the page cache from now on

file_of() { case $1 in MD2|GOST) echo "$work/slow";; *) echo "$work/big";; esac; }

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

: >"$work/times"
for round in $(seq "$rounds"); do
    for alg in $algs; do
        row=$(row_of "$alg"); file=$(file_of "$alg")
        t=$(timed "$bench" "$row" "$file"); echo "$alg ours $t" >>"$work/times"
        ours_hex=$(cut -d' ' -f1 "$work/out")
        while IFS='|' read -r name cmd; do
            # shellcheck disable=SC2086
            t=$(timed $cmd "$file"); echo "$alg $name $t" >>"$work/times"
            if [[ $round == 1 && $(hex_of) != "$ours_hex" ]]; then
                echo "$alg: $name gives $(hex_of), ours $ours_hex" >&2; exit 1
            fi
        done < <(peers_of "$alg")
        "$bench" --raw "$row" "$file" >"$work/out"
        awk -v a="$alg" '/^raw/ { sub("engine/raw=", "", $6); print a, "raw", $6 }' "$work/out" >>"$work/times"
    done
    echo "round $round of $rounds done" >&2
done

have_time=0; [[ -x /usr/bin/time ]] && have_time=1
printf '%-7s %9s %9s %-12s %7s %7s %s\n' alg ours_s peer_s fastest_peer ratio eng/raw "maxrss_KiB(1MiB/large)"
for alg in $algs; do
    ours=$(awk -v a="$alg" '$1 == a && $2 == "ours" { print $3 }' "$work/times" | median)
    best=""; best_name=""
    for name in $(awk -v a="$alg" '$1 == a && $2 != "ours" && $2 != "raw" { print $2 }' "$work/times" | sort -u); do
        m=$(awk -v a="$alg" -v n="$name" '$1 == a && $2 == n { print $3 }' "$work/times" | median)
        if [[ -z $best ]] || awk -v m="$m" -v b="$best" 'BEGIN { exit !(m < b) }'; then
            best=$m; best_name=$name
        fi
    done
    raw=$(awk -v a="$alg" '$1 == a && $2 == "raw" { print $3 }' "$work/times" | median)
    rss="-"
    if (( have_time )); then
        row=$(row_of "$alg")
        small=$(/usr/bin/time -f %M "$bench" "$row" "$work/small" 2>&1 >/dev/null)
        large=$(/usr/bin/time -f %M "$bench" "$row" "$(file_of "$alg")" 2>&1 >/dev/null)
        rss="$small/$large"
    fi
    printf '%-7s %9.3f %9.3f %-12s %7.3f %7.3f %s\n' "$alg" "$ours" "$best" "$best_name" \
        "$(awk -v o="$ours" -v b="$best" 'BEGIN { print o / b }')" "$raw" "$rss"
done
echo "every tool's times (seconds), $rounds rounds:"
for alg in $algs; do
    awk -v a="$alg" '$1 == a && $2 != "raw" { t[$2] = t[$2] " " $3 } END { for (n in t) print "  " a, n ":" t[n] }' "$work/times" | sort
done
