#!/usr/bin/env bash
# mazeko-cli against cat on the corpus repeated to at least 500 MB, and against a Perl
# filter doing the ten pattern passes on the corpus itself. Times are the best of several
# runs; peak memory is GNU time's maximum resident set size. Needs bench/data/corpus.txt
# (bench/make-corpus.sh) and a built tree (scripts/setup.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli="$here/../build/src/cli/mazeko-cli"
data="$here/data"
corpus="$data/corpus.txt"
big="$data/big.txt"
runs=${RUNS:-5}
export LC_ALL=C.UTF-8

if [ ! -s "$big" ]; then
    : > "$big"
    while [ "$(stat -c %s "$big")" -lt 500000000 ]; do cat "$corpus" >> "$big"; done
fi
"$cli" "$big" > "$data/big-monyo.txt"

best() {  # best wall time of $runs runs, in seconds
    local best=999 start end took
    for _ in $(seq "$runs"); do
        start=$(date +%s.%N); "$@" > /dev/null; end=$(date +%s.%N)
        took=$(echo "$end - $start" | bc -l)
        best=$(echo "if ($took < $best) $took else $best" | bc -l)
    done
    printf '%.3f' "$best"
}
peak() {  # peak resident memory in MB
    /usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
}

perl_filter() {
    perl -CSD -Mutf8 -0777 -pe '
        my $s = "ぁぃぅぇぉゃゅょゎァィゥェォャュョヮ";
        s/(あ|か|が|さ|ざ|た|だ|な|は|ば|ぱ|ま|や|ら|わ|ぁ|ゃ|ゎ)(\z|(?=[^$s]))/$1ば/g;
        s/(い|き|ぎ|し|じ|ち|ぢ|に|ひ|び|ぴ|み|ぃ|り)(\z|(?=[^$s]))/$1び/g;
        s/(う|く|ぐ|す|ず|つ|づ|ぬ|ふ|ぶ|ぷ|む|ゆ|る|ん|ぅ|ゅ)(\z|(?=[^$s]))/$1ぶ/g;
        s/(え|け|げ|せ|ぜ|て|で|ね|へ|べ|ぺ|め|ぇ|れ)(\z|(?=[^$s]))/$1べ/g;
        s/(お|こ|ご|そ|ぞ|と|ど|の|ほ|ぼ|ぽ|も|よ|ろ|を|ぉ|ょ)(\z|(?=[^$s]))/$1ぼ/g;
        s/(ア|カ|ガ|サ|ザ|タ|ダ|ナ|ハ|バ|パ|マ|ヤ|ラ|ワ|ァ|ャ|ヮ)(\z|(?=[^$s]))/$1バ/g;
        s/(イ|キ|ギ|シ|ジ|チ|ヂ|ニ|ヒ|ビ|ピ|ミ|ィ|リ)(\z|(?=[^$s]))/$1ビ/g;
        s/(ウ|ク|グ|ス|ズ|ツ|ヅ|ヌ|フ|ブ|プ|ム|ユ|ル|ン|ゥ|ュ)(\z|(?=[^$s]))/$1ブ/g;
        s/(エ|ケ|ゲ|セ|ゼ|テ|デ|ネ|ヘ|ベ|ペ|メ|ェ|レ)(\z|(?=[^$s]))/$1ベ/g;
        s/(オ|コ|ゴ|ソ|ゾ|ト|ド|ノ|ホ|ボ|ポ|モ|ヨ|ロ|ヲ|ォ|ョ)(\z|(?=[^$s]))/$1ボ/g;
    ' "$1"
}

# The Perl filter must agree with the program, or its time means nothing.
cmp <(perl_filter "$corpus") <("$cli" "$corpus") > /dev/null || { echo "perl filter disagrees" >&2; exit 1; }

printf 'input: %s MB repeated to %s MB\n' "$(( $(stat -c %s "$corpus") / 1000000 ))" "$(( $(stat -c %s "$big") / 1000000 ))"
cat_s=$(best cat "$big")
catrev_s=$(best cat "$data/big-monyo.txt")
fwd_s=$(best "$cli" "$big")
rev_s=$(best "$cli" --reverse "$data/big-monyo.txt")
cat_m=$(peak cat "$big")
fwd_m=$(peak "$cli" "$big")
rev_m=$(peak "$cli" --reverse "$data/big-monyo.txt")
printf '%-34s %8s s  %6s MB peak\n' "cat" "$cat_s" "$cat_m"
printf '%-34s %8s s  %6s MB peak  %5.1f x cat\n' "mazeko-cli" "$fwd_s" "$fwd_m" "$(echo "$fwd_s / $cat_s" | bc -l)"
printf '%-34s %8s s\n' "cat of the forward output" "$catrev_s"
printf '%-34s %8s s  %6s MB peak  %5.1f x cat\n' "mazeko-cli --reverse (fwd output)" "$rev_s" "$rev_m" \
    "$(echo "$rev_s / $catrev_s" | bc -l)"

# Each scan path this CPU has, on a file (two threads) and through a pipe (one thread;
# the time includes the cat that feeds it).
paths=$("$cli" --version | sed -n 's/.*(this CPU: \(.*\))/\1/p' | tr -d ',')
for path in $paths; do
    for direction in forward reverse; do
        if [ "$direction" = forward ]; then input=$big base=$cat_s flag=(); else input=$data/big-monyo.txt base=$catrev_s flag=(--reverse); fi
        file_s=$(MAZEKO_SCAN=$path best "$cli" "${flag[@]}" "$input")
        pipe_s=$(MAZEKO_SCAN=$path best bash -c 'cat "$1" | "$2" "${@:3}"' _ "$input" "$cli" "${flag[@]}")
        printf '%-12s %-8s file %6s s (%4.1f x cat)   pipe %6s s (%4.1f x cat)\n' "$path" "$direction" \
            "$file_s" "$(echo "$file_s / $base" | bc -l)" "$pipe_s" "$(echo "$pipe_s / $base" | bc -l)"
    done
done

small_s=$(runs=3 best "$cli" "$corpus")
perl_s=$(runs=1 best perl_filter "$corpus")
printf '%-34s %8s s\n' "mazeko-cli on the corpus" "$small_s"
printf '%-34s %8s s  (%.0f x mazeko-cli)\n' "perl, ten s///g passes" "$perl_s" "$(echo "$perl_s / $small_s" | bc -l)"
