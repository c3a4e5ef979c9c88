#!/usr/bin/env bash
# Writing the translation to a regular file against writing it to /dev/null: stdout
# redirected to a file, and -o, on tmpfs (/dev/shm) and on the disk ($TMPDIR or /tmp).
# For each build given (default: this tree's), in alternating order within each round:
# the best wall time and the least CPU time (user + system) of $RUNS runs, each as a
# ratio to the same build writing to /dev/null in the same round. The floor is `cat` of
# the finished translation to the same places: what the kernel's copy into the page cache
# costs alone. Needs bench/data/corpus.txt (bench/make-corpus.sh).
#   bench/bench_output_file.sh [OTHER-BUILD/src/cli/mazeko-cli ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
data="$here/data"
runs=${RUNS:-5}
rounds=${ROUNDS:-3}
export LC_ALL=C.UTF-8
clis=("$here/../build/src/cli/mazeko-cli" "$@")
disk=${TMPDIR:-/tmp}

. "$here/bench_support.sh"
repeat_to "$data/corpus.txt" "$data/big.txt" 500000000
[ -s "$data/big-monyo.txt" ] || "${clis[0]}" "$data/big.txt" > "$data/big-monyo.txt"
input=$data/big.txt
for cli in "${clis[@]}"; do
    cmp <("$cli" "$input") "$data/big-monyo.txt" > /dev/null || { echo "$cli disagrees" >&2; exit 1; }
done

# "wall cpu": the best of each over $runs runs of a shell line (its output file removed first).
measure() {
    local best_wall=999 best_cpu=999 line
    for _ in $(seq "$runs"); do
        rm -f /dev/shm/mazeko-out "$disk/mazeko-out"
        line=$( { /usr/bin/time -f '%e %U %S' bash -c "$1" > /dev/null; } 2>&1 | tail -n 1)
        read -r wall user system <<< "$line"
        best_wall=$(echo "if ($wall < $best_wall) $wall else $best_wall" | bc -l)
        best_cpu=$(echo "c = $user + $system; if (c < $best_cpu) c else $best_cpu" | bc -l)
    done
    rm -f /dev/shm/mazeko-out "$disk/mazeko-out"
    echo "$best_wall $best_cpu"
}
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }

# Each program's line: its /dev/null figures, then each target as "wall x / cpu x".
row() {  # row LABEL COMMAND-PREFIX
    local null shm shm_o dsk dsk_o
    null=$(measure "$2 > /dev/null")
    shm=$(measure "$2 > /dev/shm/mazeko-out")
    dsk=$(measure "$2 > $disk/mazeko-out")
    if [ "${3:-}" = with-o ]; then
        shm_o=$(measure "$2 -o /dev/shm/mazeko-out")
        dsk_o=$(measure "$2 -o $disk/mazeko-out")
    else
        shm_o="- -" dsk_o="- -"
    fi
    set -- "$1" "$null" "$shm" "$shm_o" "$dsk" "$dsk_o"
    local label=$1 nw nc
    read -r nw nc <<< "$2"
    printf '%-28.28s %5ss %5ss' "$label" "$nw" "$nc"
    for pair in "$3" "$4" "$5" "$6"; do
        read -r w c <<< "$pair"
        if [ "$w" = - ]; then printf ' %15s' '-'; else printf ' %6s/%6s x' "$(ratio "$w" "$nw")" "$(ratio "$c" "$nc")"; fi
    done
    echo
}

printf '%-28s %6s %6s %17s %17s %17s %17s\n' "" "null:wall" "cpu" "tmpfs >" "tmpfs -o" "disk >" "disk -o"
for round in $(seq "$rounds"); do
    echo "round $round"
    row "floor: cat of the output" "cat '$data/big-monyo.txt'"
    for cli in "${clis[@]}"; do row "${cli#"$here/../"}" "'$cli' '$input'" with-o; done
done
