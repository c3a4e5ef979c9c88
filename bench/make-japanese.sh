#!/usr/bin/env bash
# make-japanese.sh OUT MEGABYTES: a kana-heavy Japanese text of about MEGABYTES MB, made
# from a fixed seed (the same bytes on every run): sentences of hiragana phrases, katakana
# words, kanji words and punctuation, one to four to a line, now and then a number or a
# word in ASCII. Unlike the corpus (mostly roff markup between Japanese sentences), nearly
# every 64 bytes of it hold kana, as in prose.
set -euo pipefail
out=$1
megabytes=$2
perl -CSD -Mutf8 -e '
    srand(34);
    my @hiragana = qw(きょうは あしたも わたしたちは みんなで ゆっくりと たのしく すこしずつ
        ここから そちらへ いつものように なんども ちょっと ぜんぶ おおきな ちいさな
        あたらしい ふるい やさしく はやく おそく ほんとうに たぶん もういちど);
    my @katakana = qw(ラーメン コーヒー テレビ パソコン キャベツ ファミリー ティーカップ
        ジュース チョコレート メニュー インターネット プログラム デザイン ニュース
        カレーライス ショッピング スケジュール アルバイト);
    my @kanji = qw(東京 日本語 学校 電車 天気 料理 友達 音楽 映画 仕事 会社 時間 新聞
        図書館 病院 先生 公園 週末 言葉 漢字 文章 翻訳);
    my @particles = qw(が を に で と へ は も の から まで より);
    my @verbs = qw(たべました のみます いきましょう みています かきました よみたい
        つくります あそびました はしっています わかりません おもいます つかいます
        まっています かえりました ねむります);
    my @ends = ("。", "！", "？", "ね。", "よ。", "な。", "……。");
    my $target = $ARGV[0] * 1000 * 1000;
    my $written = 0;
    sub pick { $_[int(rand(@_))] }
    while ($written < $target) {
        my $line = "";
        for (1 .. 1 + int(rand(4))) {
            my $sentence = pick(@hiragana);
            for (1 .. 1 + int(rand(4))) {
                my $r = rand();
                my $word = $r < 0.45 ? pick(@hiragana) : $r < 0.75 ? pick(@katakana) : pick(@kanji);
                $sentence .= (rand() < 0.3 ? "、" : "") . $word . pick(@particles);
            }
            $sentence .= " " . int(rand(1000)) . " " if rand() < 0.1;
            $sentence .= "「OK」" if rand() < 0.03;
            $line .= $sentence . pick(@verbs) . pick(@ends);
        }
        $line .= "\n";
        print $line;
        { use bytes; $written += length($line); }
    }
' "$megabytes" > "$out"
ls -l "$out"
