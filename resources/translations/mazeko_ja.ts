<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>mazeko-cli</name>
    <message>
        <source>byte %1 is not valid %2</source>
        <translation>バイト %1 は %2 として正しくありません</translation>
    </message>
    <message>
        <source>line %1: U+%2 cannot be written in %3</source>
        <translation>%1 行目: U+%2 は %3 で書けません</translation>
    </message>
    <message>
        <source>the file was replaced while being written; both files are left as they are</source>
        <translation>書き込みの間にほかのプログラムがファイルを置き換えたため、どちらのファイルも変更していません</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>%1; the file may now be incomplete</source>
        <translation>%1。ファイルの内容は不完全になっているおそれがあります</translation>
    </message>
    <message>
        <source>standard input</source>
        <translation>標準入力</translation>
    </message>
    <message>
        <source>standard output</source>
        <translation>標準出力</translation>
    </message>
    <message>
        <source>input file is output file</source>
        <translation>入力ファイルが出力ファイルと同じです</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>詳しくは &apos;%1 --help&apos; を見てください。</translation>
    </message>
    <message>
        <source>MAZEKO_SCAN: no scan path &apos;%1&apos; on this CPU (it has: %2)</source>
        <translation>MAZEKO_SCAN: この CPU には走査方式 &apos;%1&apos; がありません (あるのは %2)</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>メモリが足りません</translation>
    </message>
    <message>
        <source>-o may be given only once</source>
        <translation>-o は一度だけ指定できます</translation>
    </message>
    <message>
        <source>-o needs the name of an output file</source>
        <translation>-o に出力ファイル名がありません</translation>
    </message>
    <message>
        <source>%1 may be given only once</source>
        <translation>%1 は一度だけ指定できます</translation>
    </message>
    <message>
        <source>%1: unknown character set &apos;%2&apos; (iconv -l lists them)</source>
        <translation>%1: 文字コード &apos;%2&apos; はありません (一覧は iconv -l で見られます)</translation>
    </message>
    <message>
        <source>%1 needs the name of a character set</source>
        <translation>%1 に文字コード名がありません</translation>
    </message>
    <message>
        <source>%1 (it looks like %2: try -f %2)</source>
        <translation>%1 (%2 のようです。-f %2 を試してください)</translation>
    </message>
    <message>
        <source>Usage: %1 [--reverse | --kana] [-f NAME] [-t NAME] [-o OUTPUT] [FILE ...]</source>
        <translation>使い方: %1 [--reverse | --kana] [-f NAME] [-t NAME] [-o OUTPUT] [FILE ...]</translation>
    </message>
    <message>
        <source>--kana cannot be used with --reverse</source>
        <translation>--kana と --reverse は一緒に使えません</translation>
    </message>
    <message>
        <source>kanji cannot be read as kana without their dictionary (%1); install the package %2</source>
        <translation>辞書がないため漢字をかなに読めません (%1)。パッケージ %2 をインストールしてください</translation>
    </message>
    <message>
        <source>Translates Japanese into Monyo-go (with --reverse, Monyo-go back into Japanese).
With no FILE, or when FILE is -, reads standard input.
A FILE with a UTF-8 or UTF-16 byte-order mark is read as the mark says, any other
in the locale&apos;s character set or -f&apos;s; input that is not valid there is an error.
The result is written in the locale&apos;s character set or -t&apos;s, without a mark
(iconv&apos;s UTF-16 and UTF-32 start with one); line breaks pass through unchanged.
Japanese files from Windows are read with -f CP932 (the window finds them itself).

  -r, --reverse      Monyo-go to Japanese
  -k, --kana         read kanji as kana first, line by line, so that they are
                     translated too; the readings come from MeCab&apos;s dictionary
                     (IPADIC, package mecab-ipadic-utf8, or UniDic) and can be
                     wrong for names and rare words
  -f, --from-code=NAME
                     read input without a byte-order mark in character set NAME
  -t, --to-code=NAME write the result in character set NAME
                     (NAME: any that iconv -l lists)
  -o, --output=FILE  write the result to FILE, replacing it only once complete
                     (- is standard output)
  -h, --help         show this help and exit
      --version      show the version and exit

Exit status: 0 success, 1 an input could not be read or the output written (or,
with --kana, the dictionary cannot be used), 2 wrong usage.
</source>
        <translation>日本語をモニョ語に翻訳します (--reverse でモニョ語を日本語に)。
FILE がないとき、または FILE が - のときは標準入力を読みます。
各 FILE は UTF-8・UTF-16 のバイト順マークがあればそれで、なければロケールの文字コード
(-f があればその文字コード) で読み、その文字コードとして正しくない入力は誤りとします。
結果をロケールの文字コード (-t があればその文字コード) で、マークなしで書き出します
(iconv の UTF-16 と UTF-32 はマークから始まります)。改行はそのまま通します。
Windows の日本語ファイルは -f CP932 で読みます (ウィンドウは自分で見分けます)。

  -r, --reverse      モニョ語→日本語
  -k, --kana         先に漢字を行ごとにかなに読み替え、漢字も翻訳されるようにする。読みは
                     MeCab の辞書 (IPADIC: パッケージ mecab-ipadic-utf8、または UniDic) に
                     よるもので、人名や珍しい語では誤ることがあります
  -f, --from-code=NAME
                     バイト順マークのない入力を文字コード NAME で読む
  -t, --to-code=NAME 結果を文字コード NAME で書く
                     (NAME は iconv -l が挙げるもの)
  -o, --output=FILE  結果を FILE に書く (書き終えてから置き換えます。- は標準出力)
  -h, --help         この説明を表示して終了
      --version      バージョンを表示して終了

終了ステータス: 0 成功、1 入力を読めない・出力を書けない (--kana では辞書を使えないときも)、
2 使い方の誤り。
</translation>
    </message>
    <message>
        <source>kanji cannot be read as kana: the dictionary file %1 is damaged (%2); reinstall the package %3</source>
        <translation>辞書のファイル %1 が壊れているため漢字をかなに読めません (%2)。パッケージ %3 を入れ直してください</translation>
    </message>
    <message>
        <source>kanji cannot be read as kana: the dictionary file %1 is damaged (%2)</source>
        <translation>辞書のファイル %1 が壊れているため漢字をかなに読めません (%2)</translation>
    </message>
    <message>
        <source>kanji cannot be read as kana: %1 cannot be read (%2)</source>
        <translation>ファイル %1 を読めないため漢字をかなに読めません (%2)</translation>
    </message>
    <message>
        <source>kanji cannot be read as kana with the dictionary %1 (%2); the dictionaries supported are %3</source>
        <translation>辞書 %1 では漢字をかなに読めません (%2)。使える辞書は %3 です</translation>
    </message>
    <message>
        <source>unexpected failure</source>
        <translation>予期しないエラーが発生しました</translation>
    </message>
    <message>
        <source>the file changed while it was read</source>
        <translation>読み込みの間にファイルが書き換えられました</translation>
    </message>
</context>
<context>
    <name>mazeko</name>
    <message>
        <source>no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in a desktop session or over ssh -X, or translate in a terminal with mazeko-cli</source>
        <translation>ディスプレイが見つかりません (DISPLAY も WAYLAND_DISPLAY も設定されていません)。デスクトップのセッションか ssh -X で起動するか、端末で mazeko-cli を使って翻訳してください</translation>
    </message>
    <message>
        <source>Usage: %1 [--help] [--version]</source>
        <translation>使い方: %1 [--help] [--version]</translation>
    </message>
    <message>
        <source>Translates Japanese into Monyo-go and back, in a window.
It takes no files: open a text file from the File menu, or drop one onto the
upper text area. For scripts, use mazeko-cli.

  -h, --help     show this help and exit
      --version  show the version and exit
Qt&apos;s own options work too, such as -style NAME, -platform NAME and -reverse.

Keys in the window:
  Ctrl+Enter        Japanese to Monyo-go
  Ctrl+Shift+Enter  Monyo-go to Japanese
  Ctrl+Shift+X      swap the two text areas
  Ctrl+R            read the lower area aloud, or stop
  Ctrl+Z            undo (Ctrl+Shift+Z or Ctrl+Y: redo)
</source>
        <translation>日本語とモニョ語を相互に翻訳するウィンドウを開きます。
ファイルは引数に取りません。テキストファイルは「ファイル」メニューから開くか、
上のテキスト欄にドロップしてください。スクリプトからは mazeko-cli を使います。

  -h, --help     この説明を表示して終了
      --version  バージョンを表示して終了
Qt のオプション (-style 名前、-platform 名前、-reverse など) も使えます。

ウィンドウのキー:
  Ctrl+Enter        日本語→モニョ語
  Ctrl+Shift+Enter  モニョ語→日本語
  Ctrl+Shift+X      上下のテキストを入れ替え
  Ctrl+R            下のテキストを読み上げ (もう一度押すと停止)
  Ctrl+Z            元に戻す (Ctrl+Shift+Z か Ctrl+Y でやり直し)
</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>&apos;%1&apos; というオプションはありません</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: the window takes no file; open it from the File menu</source>
        <translation>&apos;%1&apos;: ウィンドウはファイルを引数に取りません。「ファイル」メニューから開いてください</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>詳しくは &apos;%1 --help&apos; を見てください。</translation>
    </message>
</context>
</TS>
