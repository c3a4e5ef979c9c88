#include "messages.h"

#include "charset.h"
#include "decode.h"
#include "error.h"
#include "stream_decoder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>
#include <system_error>

namespace textfile::messages {

namespace {

QString Absolute(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

}  // namespace

QString SystemErrorText(int errorNumber) {
    char buffer[512];
    // GNU strerror_r: the text may or may not be in the buffer.
    const char* text = strerror_r(errorNumber, buffer, sizeof buffer);
    QString result;
    try {
        result = DecodeReplacing(QByteArrayView(text), LocaleCharset());
    } catch (const std::system_error&) {
        // No converter to be had (no descriptor left, most likely): the reason still shows.
        result = QString::fromLocal8Bit(text);
    }
    while (!result.isEmpty() && (result.back() <= QLatin1Char(' ') || result.back() == QLatin1Char('.') ||
                                 result.back().isSpace() || result.back().category() == QChar::Other_Control))
        result.chop(1);
    return result;
}

namespace {

bool IsControl(QChar c) { return c.category() == QChar::Other_Control; }

QString Escaped(QChar c) {
    switch (c.unicode()) {
    case u'\a': return QStringLiteral("\\a");
    case u'\b': return QStringLiteral("\\b");
    case u'\t': return QStringLiteral("\\t");
    case u'\n': return QStringLiteral("\\n");
    case u'\v': return QStringLiteral("\\v");
    case u'\f': return QStringLiteral("\\f");
    case u'\r': return QStringLiteral("\\r");
    default: return QStringLiteral("\\%1").arg(uint(c.unicode()), 3, 8, QLatin1Char('0'));
    }
}

// Shell quoting as coreutils shows such names ('no'$'\n''such'): a name with a line break
// would otherwise split a one-line message, and could forge a second line.
QString QuotedIfControl(const QString& name) {
    if (std::none_of(name.begin(), name.end(), IsControl)) return name;
    QString quoted = QStringLiteral("'");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'\'') {
            quoted += QStringLiteral("'\\''");
        } else if (IsControl(c)) {
            quoted += QStringLiteral("'$'");
            for (; i + 1 < name.size() && IsControl(name[i + 1]); ++i) quoted += Escaped(name[i]);
            quoted += Escaped(name[i]);
            quoted += QStringLiteral("''");
        } else {
            quoted += c;
        }
    }
    return quoted + QLatin1Char('\'');
}

}  // namespace

QString ShownName(const QByteArray& name) { return QuotedIfControl(DecodedName(name)); }

QString DecodedName(const QByteArray& name) { return detail::DecodedName(name, LocaleCharset()); }

QString detail::DecodedName(const QByteArray& name, const QByteArray& charset, qint64* bytesDecoded) {
    QString shown;
    const QByteArrayView bytes(name);
    // One pass: decode up to the first byte that is not valid, escape it, and go on after
    // it with a fresh decoder (no shift state or half character carries over an escape).
    // The pieces fed start small and double, so that a run of bad bytes costs a few bytes
    // each, and a long valid stretch a few calls.
    for (qsizetype start = 0; start < bytes.size();) {
        StreamDecoder decoder(charset, Encoding::Locale, 0);
        qsizetype fed = 0;
        for (qsizetype piece = 4; fed < bytes.size() - start && !decoder.error(); piece *= 2) {
            const qsizetype n = std::min(piece, bytes.size() - start - fed);
            decoder.Feed(bytes.sliced(start + fed, n), shown);
            fed += n;
            if (bytesDecoded) *bytesDecoded += n;
        }
        if (!decoder.error()) decoder.Finish(shown);
        if (!decoder.error()) break;
        const qsizetype bad = start + qsizetype(decoder.error()->offset);
        shown += QStringLiteral("\\x") +
                 QString::number(uint(static_cast<unsigned char>(name[bad])), 16).toUpper().rightJustified(2, u'0');
        start = bad + 1;
    }
    return shown;
}

namespace {

QString Open(const QString& path, const QString& reason) {
    return QStringLiteral("ファイル %1 は開けません。 %2 ").arg(Absolute(path), reason);
}

QString Create(const QString& path, const QString& reason) {
    return QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(Absolute(path), reason);
}

QString Character(char32_t codePoint) {
    const QString code = QStringLiteral("U+%1").arg(uint(codePoint), 4, 16, QLatin1Char('0')).toUpper();
    const bool showable = codePoint >= 0x20 && !QChar::isSurrogate(codePoint) && codePoint != 0x7F;
    return showable ? QStringLiteral("「%1」(%2)").arg(QString::fromUcs4(&codePoint, 1), code) : code;
}

}  // namespace

QString WindowMessage(const Error& error) {
    const QString& path = error.file();
    const ErrorDetails& details = error.details();
    auto opened = [&](const QString& reason) {
        return error.access() == Access::Read ? Open(path, reason) : Create(path, reason);
    };
    switch (error.cause()) {
    case Cause::System:
        return opened(SystemErrorText(error.errorNumber()));
    case Cause::NotRegularFile:
        return opened(QStringLiteral("通常のファイルではありません"));
    case Cause::IncompleteWrite:
        return QStringLiteral("ファイル \"%1\" への書き込みが途中で失敗しました。%2。ファイルの内容は不完全になっているおそれがあります")
            .arg(Absolute(path), SystemErrorText(error.errorNumber()));
    case Cause::Replaced:
        return opened(
            QStringLiteral("書き込みの間にほかのプログラムがファイルを置き換えたため、どちらのファイルも変更していません"));
    case Cause::InvalidAfterMark:
        return opened(QStringLiteral("UTF-8 の印がありますが、正しい UTF-8 ではありません"));
    case Cause::Undecodable:
        return opened(QStringLiteral("バイト %1 は %2 として正しくありません")
                          .arg(QString::number(details.byteOffset), QString::fromLatin1(details.charset)));
    case Cause::Unencodable:
        return opened(QStringLiteral("%1 行 %2 文字目の %3 は %4 で書けません")
                          .arg(QString::number(details.line), QString::number(details.column),
                               Character(details.character), QString::fromLatin1(details.charset)));
    case Cause::SameAsOutput:
        return opened(QStringLiteral("入力ファイルが出力ファイルと同じです"));
    case Cause::Changed:
        return opened(QStringLiteral("読み込みの間にファイルが書き換えられました"));
    }
    return QString::fromUtf8(error.what());
}

}  // namespace textfile::messages
