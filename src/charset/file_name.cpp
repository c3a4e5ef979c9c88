#include "charset/file_name.h"

#include "charset/decode.h"
#include "charset/locale_charset.h"
#include "charset/stream_decoder.h"

#include <algorithm>

namespace charset {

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

QString ShownName(const QByteArray& name) { return QuotedIfControl(DecodedNameIn(name, LocaleCharset())); }

QString DecodedNameIn(const QByteArray& name, const QByteArray& charset, qint64* bytesDecoded) {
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

}  // namespace charset
