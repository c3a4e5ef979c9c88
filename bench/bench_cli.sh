#!/usr/bin/env bash
# mazeko-cli against cat, on three texts made from the corpus: the corpus repeated to at
# least 500 MB, its Japanese alone (its lines with non-ASCII characters, less their ASCII
# characters) and its ASCII alone (its lines of ASCII only), each repeated to 300 MB; and
# against a Perl filter doing the ten pattern passes on the corpus itself. Each path this
# CPU has, forced with MAZEKO_SCAN, in three modes: a file on the cores it may use, the same pinned
# to one CPU (taskset -c 0: one thread's worth of work), and through a pipe. Times are the
# best of $RUNS runs, each a ratio to cat of the same input in the same run (the pipe's
# to `cat | cat`); peak memory is
# GNU time's maximum resident set size. Needs bench/data/corpus.txt (bench/make-corpus.sh)
# and a built tree (scripts/setup.sh). Every path's output is first checked against the
# scalar path's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli="$here/../build/src/cli/mazeko-cli"
data="$here/data"
corpus="$data/corpus.txt"
runs=${RUNS:-5}
export LC_ALL=C.UTF-8

. "$here/bench_support.sh"
prose_of "$corpus" "$data/prose-once.txt"
perl -ne 'print unless /[^\x00-\x7F]/' "$corpus" > "$data/ascii-once.txt"
repeat_to "$corpus" "$data/big.txt" 500000000
repeat_to "$data/prose-once.txt" "$data/prose.txt" 300000000
repeat_to "$data/ascii-once.txt" "$data/ascii.txt" 300000000
for text in big prose ascii; do
    [ -s "$data/$text-monyo.txt" ] || "$cli" "$data/$text.txt" > "$data/$text-monyo.txt"
done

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

ratio() { printf '%.1f' "$(echo "$1 / $2" | bc -l)"; }

# The Perl filter must agree with the program, or its time means nothing.
cmp <(perl_filter "$corpus") <("$cli" "$corpus") > /dev/null || { echo "perl filter disagrees" >&2; exit 1; }

echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), $(nproc) cores;" \
    "$(grep -m1 '^flags' /proc/cpuinfo | tr ' ' '\n' | grep -E '^(avx2|bmi2|avx512bw|avx512vbmi|avx512_vbmi2)$' | tr '\n' ' ')"
paths=$("$cli" --version | sed -n 's/.*(this CPU: \(.*\))/\1/p' | tr -d ',')
printf '%-6s %-8s %-12s %9s %9s %9s %9s %9s\n' input way path cat "cat|cat" file "1 CPU" pipe
for text in big prose ascii; do
    for direction in forward reverse; do
        if [ "$direction" = forward ]; then input=$data/$text.txt flag=(); else input=$data/$text-monyo.txt flag=(--reverse); fi
        base=$(best cat "$input")
        pipe_base=$(best bash -c 'cat "$1" | cat' _ "$input")
        reference=$(MAZEKO_SCAN=scalar "$cli" "${flag[@]}" "$input" | md5sum)
        for path in $paths; do
            # Every path gives the scalar path's bytes, from a file and through a pipe.
            if [ "$(MAZEKO_SCAN=$path "$cli" "${flag[@]}" "$input" | md5sum)" != "$reference" ] ||
                [ "$(cat "$input" | MAZEKO_SCAN=$path "$cli" "${flag[@]}" | md5sum)" != "$reference" ]; then
                echo "$path $direction on $text differs from scalar" >&2
                exit 1
            fi
            file_s=$(MAZEKO_SCAN=$path best "$cli" "${flag[@]}" "$input")
            one_s=$(MAZEKO_SCAN=$path best taskset -c 0 "$cli" "${flag[@]}" "$input")
            pipe_s=$(MAZEKO_SCAN=$path best bash -c 'cat "$1" | "$2" "${@:3}"' _ "$input" "$cli" "${flag[@]}")
            printf '%-6s %-8s %-12s %7s s %7s s %7s x %7s x %7s x\n' "$text" "$direction" "$path" "$base" "$pipe_base" \
                "$(ratio "$file_s" "$base")" "$(ratio "$one_s" "$base")" "$(ratio "$pipe_s" "$pipe_base")"
        done
    done
done

printf 'peak memory (MB): cat %s; forward file %s, one CPU %s, pipe %s, -o %s; reverse file %s\n' \
    "$(peak cat "$data/big.txt")" "$(peak "$cli" "$data/big.txt")" "$(peak taskset -c 0 "$cli" "$data/big.txt")" \
    "$(peak bash -c 'cat "$1" | "$2"' _ "$data/big.txt" "$cli")" \
    "$(peak "$cli" -o "$data/out.txt" "$data/big.txt")" "$(peak "$cli" --reverse "$data/big-monyo.txt")"
rm -f "$data/out.txt"

small_s=$(runs=3 best "$cli" "$corpus")
perl_s=$(runs=1 best perl_filter "$corpus")
printf '%-34s %8s s\n' "mazeko-cli on the corpus" "$small_s"
printf '%-34s %8s s  (%.0f x mazeko-cli)\n' "perl, ten s///g passes" "$perl_s" "$(echo "$perl_s / $small_s" | bc -l)"
