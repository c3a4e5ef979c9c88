#!/usr/bin/env bash
# mazeko-cli --kana against mecab itself: both analyse the text with the same dictionary;
# mecab prints every morpheme's features, mazeko-cli reads the kanji and translates. On the
# corpus and on its Japanese lines alone (less their ASCII), times are the best of $RUNS
# runs, as ratios to mecab's on the same input in the same run, with the plain forward
# translation beside them. Peak memory (GNU time's maximum resident set) on the corpus and
# on the corpus four times over shows that the reading's memory does not grow with the
# input. Needs bench/data/corpus.txt (bench/make-corpus.sh) and a built tree
# (scripts/setup.sh); installs mecab's command if missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli="$here/../build/src/cli/mazeko-cli"
data="$here/data"
corpus="$data/corpus.txt"
runs=${RUNS:-3}
export LC_ALL=C.UTF-8

"$here/../scripts/install-packages.sh" mecab bc time
four="$data/corpus-4.txt"
[ -s "$four" ] || cat "$corpus" "$corpus" "$corpus" "$corpus" > "$four"
prose="$data/prose-once.txt"
. "$here/bench_support.sh"
prose_of "$corpus" "$prose"
ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
# Kanji as the reader counts them (Perl's \p{Han} also takes 。 and 、).
han() { perl -CSD -ne '$n += () = /[\x{3400}-\x{4DBF}\x{4E00}-\x{9FFF}\x{F900}-\x{FAFF}\x{20000}-\x{3134F}々〆〇]/g;
                      END { print $n + 0 }' "$@"; }

# The reading must have done its work, or its time means nothing: few kanji are left.
read_kanji=$("$cli" --kana "$corpus" | han)
echo "kanji in the corpus: $(han "$corpus"); left after --kana: $read_kanji"

# The corpus as it is, and its Japanese lines alone (less their ASCII), where every line
# goes to MeCab: on the corpus, lines of roff markup without kanji never reach it.
for input in "$corpus" "$prose"; do
    mecab_s=$(best mecab "$input")
    kana_s=$(best "$cli" --kana "$input")
    plain_s=$(best "$cli" "$input")
    echo "$(basename "$input") ($(stat -c %s "$input") bytes):"
    printf '  %-34s %8s s  %6s x mecab\n' "mecab" "$mecab_s" "1.00"
    printf '  %-34s %8s s  %6s x mecab\n' "mazeko-cli --kana" "$kana_s" "$(ratio "$kana_s" "$mecab_s")"
    printf '  %-34s %8s s  %6s x mecab\n' "mazeko-cli (no reading)" "$plain_s" "$(ratio "$plain_s" "$mecab_s")"
done
printf 'peak memory (MB): mecab %s; --kana on the corpus %s, on it four times over %s\n' \
    "$(peak mecab "$corpus")" "$(peak "$cli" --kana "$corpus")" "$(peak "$cli" --kana "$four")"
