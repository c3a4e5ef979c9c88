#!/usr/bin/env bash
# The filter on the cores a machine has, against its anchors: a file forward and reverse
# against `cat FILE > /dev/null`, on every core the process may use and on two
# (taskset -c 0,1); a pipe in, both ways, and a pipe out against `cat FILE | cat`;
# --kana against MeCab's own `mecab` on the same text; and each build's peak memory.
#
#   bench/bench_cores.sh [BEFORE]
#
# BEFORE is another build's mazeko-cli (an older commit's), run in the same rounds,
# alternating with this one, so that before and after are ratios in one run. The text is
# bench/make-japanese.sh's (400 MB, kana-heavy, made once in bench/data), its forward
# translation for the reverse, and its first 20 MB for --kana; TEXT, KANA_TEXT name
# others. Each figure is the best of $RUNS runs in a round, as a ratio to its anchor in
# the same round; the rounds' range is given. Every build's output is first checked
# against the scalar path's on one thread.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_support.sh"
data="$here/data"
after=${CLI:-$here/../build/src/cli/mazeko-cli}
before=${1:-}
runs=${RUNS:-3}
rounds=${ROUNDS:-5}
export LC_ALL=C.UTF-8
"$here/../scripts/install-packages.sh" mecab bc time

mkdir -p "$data"
text=${TEXT:-$data/japanese.txt}
[ -s "$text" ] || "$here/make-japanese.sh" "$text" 400 > /dev/null
monyo="${text%.txt}-monyo.txt"
[ -s "$monyo" ] || MAZEKO_SCAN=scalar "$after" "$text" > "$monyo"
kana=${KANA_TEXT:-$data/japanese-20.txt}
[ -s "$kana" ] || head -c 20000000 "$text" | sed '$d' > "$kana"

builds=("$after")
names=(after)
if [ -n "$before" ]; then builds=("$before" "$after"); names=(before after); fi

# The same bytes on every path and on one thread, through a file and through a pipe.
for b in "${builds[@]}"; do
    paths=$("$b" --version | sed -n 's/.*(this CPU: \(.*\))/\1/p' | tr -d ',')
    for flag in "" -r; do
        input=$text; [ -n "$flag" ] && input=$monyo
        reference=$(MAZEKO_SCAN=scalar taskset -c 0 "$b" $flag "$input" | md5sum)
        for path in $paths; do
            if [ "$(MAZEKO_SCAN=$path "$b" $flag "$input" | md5sum)" != "$reference" ] ||
                [ "$(cat "$input" | MAZEKO_SCAN=$path "$b" $flag | md5sum)" != "$reference" ]; then
                echo "$b: $path ${flag:-forward} differs from one thread's scalar path" >&2
                exit 1
            fi
        done
    done
    if [ "$(taskset -c 0 "$b" --kana "$kana" | md5sum)" != "$("$b" --kana "$kana" | md5sum)" ]; then
        echo "$b: --kana on one thread and on many differ" >&2
        exit 1
    fi
done

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores;" \
    "$(grep -m1 '^flags' /proc/cpuinfo | tr ' ' '\n' | grep -E '^(avx2|bmi2|avx512bw|avx512vbmi|avx512_vbmi2)$' | tr '\n' ' ')"
echo "text: $(stat -L -c %s "$text") bytes, reverse $(stat -L -c %s "$monyo"), --kana $(stat -L -c %s "$kana"); best of $runs, $rounds rounds"

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
declare -A low high
keep() {  # keep ROW VALUE: the range of a row over the rounds
    if [ -z "${low[$1]:-}" ] || [ "$(echo "$2 < ${low[$1]}" | bc)" = 1 ]; then low[$1]=$2; fi
    if [ -z "${high[$1]:-}" ] || [ "$(echo "$2 > ${high[$1]}" | bc)" = 1 ]; then high[$1]=$2; fi
}
rows=()
row() {  # row NAME ANCHOR-COMMAND COMMAND-WITH-@: @ stands for each build
    local name=$1 anchor=$2 command=$3 base i
    base=$(best bash -c "$anchor")
    for i in "${!builds[@]}"; do
        keep "$name ${names[$i]}" "$(ratio "$(best bash -c "${command//@/${builds[$i]}}")" "$base")"
    done
    [[ " ${rows[*]} " == *" $name "* ]] || rows+=("$name")
}
for round in $(seq "$rounds"); do
    row "file-forward" "cat '$text' > /dev/null" "@ '$text' > /dev/null"
    row "file-reverse" "cat '$monyo' > /dev/null" "@ -r '$monyo' > /dev/null"
    row "two-cores-forward" "cat '$text' > /dev/null" "taskset -c 0,1 @ '$text' > /dev/null"
    row "two-cores-reverse" "cat '$monyo' > /dev/null" "taskset -c 0,1 @ -r '$monyo' > /dev/null"
    row "pipe-in-forward" "cat '$text' | cat > /dev/null" "cat '$text' | @ > /dev/null"
    row "pipe-in-reverse" "cat '$monyo' | cat > /dev/null" "cat '$monyo' | @ -r > /dev/null"
    row "pipe-out" "cat '$text' | cat > /dev/null" "@ '$text' | cat > /dev/null"
    row "kana" "mecab '$kana' > /dev/null" "@ --kana '$kana' > /dev/null"
    row "kana-two-cores" "mecab '$kana' > /dev/null" "taskset -c 0,1 @ --kana '$kana' > /dev/null"
done
printf '%-20s' ""
for n in "${names[@]}"; do printf '%16s' "$n"; done
echo
for r in "${rows[@]}"; do
    printf '%-20s' "$r"
    for n in "${names[@]}"; do printf '%16s' "${low[$r $n]}-${high[$r $n]} x"; done
    echo
done
for i in "${!builds[@]}"; do
    b=${builds[$i]}
    printf 'peak memory (MB), %s: file %s, two cores %s, pipe in %s, pipe out %s, --kana %s, mecab %s\n' "${names[$i]}" \
        "$(peak "$b" "$text")" "$(peak taskset -c 0,1 "$b" "$text")" \
        "$(peak bash -c 'cat "$2" | "$1"' _ "$b" "$text")" "$(peak bash -c '"$1" "$2" | cat' _ "$b" "$text")" \
        "$(peak "$b" --kana "$kana")" "$(peak mecab "$kana")"
done
