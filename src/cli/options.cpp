#include "options.h"

#include "textfile/messages.h"

#include <QCommandLineParser>

namespace cli {

namespace {

const QString kProgram = QStringLiteral("mazeko-cli");

}  // namespace

namespace {

// Each byte as one Latin-1 character, so that the parser's strings carry the exact bytes.
QStringList Carried(const QList<QByteArray>& arguments) {
    QStringList carried;
    for (const QByteArray& argument : arguments) carried << QString::fromLatin1(argument);
    return carried;
}

QStringList Readable(const QList<QByteArray>& arguments) {
    QStringList readable;
    for (const QByteArray& argument : arguments) readable << textfile::messages::ShownName(argument);
    return readable;
}

}  // namespace

Command ParseArguments(const QList<QByteArray>& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption reverse(QStringList{QStringLiteral("r"), QStringLiteral("reverse")});
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                    QStringLiteral("OUTPUT"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({reverse, output, help, version});
    if (!parser.parse(Carried(arguments))) {
        // Parsed again as text, so that the message shows a wrong option as it was typed.
        parser.parse(Readable(arguments));
        return UsageError{parser.errorText()};
    }
    if (parser.isSet(help)) return ShowHelp{};
    if (parser.isSet(version)) return ShowVersion{};
    if (parser.values(output).size() > 1) return UsageError{QStringLiteral("-o は一度だけ指定できます")};

    Options options;
    options.reverse = parser.isSet(reverse);
    options.output = parser.value(output).toLatin1();
    if (parser.isSet(output) && options.output.isEmpty()) return UsageError{QStringLiteral("-o に出力ファイル名がありません")};
    for (const QString& input : parser.positionalArguments()) options.inputs << input.toLatin1();
    return options;
}

QString UsageLine() { return QStringLiteral("使い方: %1 [--reverse] [-o OUTPUT] [FILE ...]").arg(kProgram); }

QString HelpText() {
    return UsageLine() + QStringLiteral(
        "\n"
        "日本語をモニョ語に翻訳します (--reverse でモニョ語を日本語に)。\n"
        "FILE がないとき、または FILE が - のときは標準入力を読みます。\n"
        "各 FILE は UTF-8・UTF-16 のバイト順マークがあればそれで、なければロケールの文字コードで読み、\n"
        "結果をロケールの文字コードで (マークなしで) 書き出します。改行はそのまま通します。\n"
        "\n"
        "  -r, --reverse      モニョ語→日本語\n"
        "  -o, --output=FILE  結果を FILE に書く (書き終えてから置き換えます。- は標準出力)\n"
        "  -h, --help         この説明を表示して終了\n"
        "      --version      バージョンを表示して終了\n"
        "\n"
        "終了ステータス: 0 成功、1 ファイルの誤り、2 使い方の誤り。\n");
}

QString VersionText() { return QStringLiteral("%1 (マゼコ) %2\n").arg(kProgram, QStringLiteral(MAZEKO_VERSION)); }

}  // namespace cli
