/*
 * Turns the raw command line into one `Command` value and builds the usage, help and version
 * texts. Arguments arrive as bytes and travel through Qt's parser as Latin-1 strings, so file
 * names and character set names can be turned back into the same bytes afterwards. Parsing prints
 * nothing and does not exit: a request for help or the version, or a mistake in usage, comes back
 * as its own alternative of the variant. The text functions share no state with the parsing, so
 * options and help have to be kept in step by hand.
 */
#include "options.h"

#include "engine/scan_kernels.h"
#include "charset/file_name.h"
#include "charset/iconv_codec.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace cli {

namespace {

// The `translate` calls spell the same name as their context, so changing it here leaves the
// lookup of translations as it was.
const QString kProgram = QStringLiteral("mazeko-cli");

}  // namespace

namespace {

// Each byte as one Latin-1 character, so that the parser's strings carry the exact bytes.
QStringList Carried(const QList<QByteArray>& arguments) {
    QStringList carried;
    for (const QByteArray& argument : arguments) carried << QString::fromLatin1(argument);
    return carried;
}

// For messages only: unlike the strings of `Carried`, these are not turned back into bytes.
QStringList Readable(const QList<QByteArray>& arguments) {
    QStringList readable;
    for (const QByteArray& argument : arguments) readable << charset::ShownName(argument);
    return readable;
}

}  // namespace

// The checks run in order and the first that applies decides the result, so a command line with
// several mistakes reports one of them.
Command ParseArguments(const QList<QByteArray>& arguments) {
    QCommandLineParser parser;
    // `-rk` is read as `-r -k`, and `-fCP932` as `-f` with the value CP932.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    const QCommandLineOption reverse(QStringList{QStringLiteral("r"), QStringLiteral("reverse")});
    const QCommandLineOption kana(QStringList{QStringLiteral("k"), QStringLiteral("kana")});
    // The value name is what makes the parser expect a value; the description stays empty because
    // `HelpText` is written by hand.
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                                    QStringLiteral("OUTPUT"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption fromCode(QStringList{QStringLiteral("f"), QStringLiteral("from-code")}, QString(),
                                      QStringLiteral("NAME"));
    const QCommandLineOption toCode(QStringList{QStringLiteral("t"), QStringLiteral("to-code")}, QString(),
                                    QStringLiteral("NAME"));
    parser.addOptions({reverse, kana, output, help, version, fromCode, toCode});
    if (!parser.parse(Carried(arguments))) {
        // Parsed again as text, so that the message shows a wrong option as it was typed.
        parser.parse(Readable(arguments));
        return UsageError{parser.errorText()};
    }
    // Asked before the checks below, so `-h -o a -o b` still shows the help; an option the parser
    // does not know has already failed above.
    if (parser.isSet(help)) return ShowHelp{};
    if (parser.isSet(version)) return ShowVersion{};
    // `value` would quietly return the last of several, so repeats are counted first.
    if (parser.values(output).size() > 1)
        return UsageError{QCoreApplication::translate("mazeko-cli", "-o may be given only once")};

    Options options;
    options.reverse = parser.isSet(reverse);
    options.kana = parser.isSet(kana);
    // Readings are for Japanese; Monyo-go read as Japanese would only be misread.
    if (options.kana && options.reverse)
        return UsageError{QCoreApplication::translate("mazeko-cli", "--kana cannot be used with --reverse")};
    // Undoes `Carried`: byte 0xE3 went in as U+00E3 and comes out as 0xE3.
    options.output = parser.value(output).toLatin1();
    // An empty `output` means standard output, so `-o ""` has to be refused here or it would look
    // like no `-o` at all.
    if (parser.isSet(output) && options.output.isEmpty())
        return UsageError{QCoreApplication::translate("mazeko-cli", "-o needs the name of an output file")};
    // The parser counts a lone `-` as positional, so it arrives here in its place among the files.
    for (const QString& input : parser.positionalArguments()) options.inputs << input.toLatin1();
    // `-f` is checked before `-t`; an option not given leaves its field empty, which stands for
    // the locale's character set.
    for (const auto& [option, code] : {std::pair(&fromCode, &options.fromCode), std::pair(&toCode, &options.toCode)}) {
        if (!parser.isSet(*option)) continue;
        // The last name is the long one, so messages say `--from-code` even when `-f` was typed.
        const QString name = QStringLiteral("--") + option->names().constLast();
        if (parser.values(*option).size() > 1)
            return UsageError{QCoreApplication::translate("mazeko-cli", "%1 may be given only once").arg(name)};
        *code = parser.value(*option).toLatin1();
        // The converter would take a blank name as the locale's charset, which is not what
        // was asked for.
        if (charset::IsBlankCharsetName(*code))
            return UsageError{QCoreApplication::translate("mazeko-cli", "%1 needs the name of a character set").arg(name)};
        if (!charset::IconvKnows(*code))
            return UsageError{
                // Both values go into one `arg` call, which substitutes in a single pass: a typed
                // name containing `%1` is shown as it is.
                QCoreApplication::translate("mazeko-cli", "%1: unknown character set '%2' (iconv -l lists them)")
                    .arg(name, charset::ShownName(*code))};
    }
    return options;
}

QString UsageLine() {
    return QCoreApplication::translate("mazeko-cli",
                                       "Usage: %1 [--reverse | --kana] [-f NAME] [-t NAME] [-o OUTPUT] [FILE ...]")
        .arg(kProgram);
}

// An option added to `ParseArguments` needs its line here, and in `UsageLine` too.
QString HelpText() {
    return UsageLine() + QLatin1Char('\n') +
           QCoreApplication::translate("mazeko-cli",
              "Translates Japanese into Monyo-go (with --reverse, Monyo-go back into Japanese).\n"
              "With no FILE, or when FILE is -, reads standard input.\n"
              "A FILE with a UTF-8 or UTF-16 byte-order mark is read as the mark says, any other\n"
              "in the locale's character set or -f's; input that is not valid there is an error.\n"
              "The result is written in the locale's character set or -t's, without a mark\n"
              "(iconv's UTF-16 and UTF-32 start with one); line breaks pass through unchanged.\n"
              "Japanese files from Windows are read with -f CP932 (the window finds them itself).\n"
              "\n"
              "  -r, --reverse      Monyo-go to Japanese\n"
              "  -k, --kana         read kanji as kana first, line by line, so that they are\n"
              "                     translated too; the readings come from MeCab's dictionary\n"
              "                     (IPADIC, package mecab-ipadic-utf8, or UniDic) and can be\n"
              "                     wrong for names and rare words\n"
              "  -f, --from-code=NAME\n"
              "                     read input without a byte-order mark in character set NAME\n"
              "  -t, --to-code=NAME write the result in character set NAME\n"
              "                     (NAME: any that iconv -l lists)\n"
              "  -o, --output=FILE  write the result to FILE, replacing it only once complete\n"
              "                     (- is standard output)\n"
              "  -h, --help         show this help and exit\n"
              "      --version      show the version and exit\n"
              "\n"
              "Exit status: 0 success, 1 an input could not be read or the output written (or,\n"
              "with --kana, the dictionary cannot be used), 2 wrong usage.\n");
}

// Names the scan kernel in use, then those the engine reports as available. `MAZEKO_VERSION` has
// to expand to a string literal, since `QStringLiteral` works on literals alone.
QString VersionText() {
    QStringList available;
    for (const auto& kernel : engine::AvailableScanKernels()) available << QString::fromLatin1(kernel.name);
    return QStringLiteral("%1 (mazeko) %2\nscan: %3 (this CPU: %4)\n")
        .arg(kProgram, QStringLiteral(MAZEKO_VERSION), QString::fromLatin1(engine::ActiveScanKernel().name),
             available.join(QStringLiteral(", ")));
}

}  // namespace cli
