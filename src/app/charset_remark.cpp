#include "charset_remark.h"

#include "charset/locale_charset.h"

#include <QFileInfo>

namespace {

QString ShortName(const QByteArray& charset) {
    if (charset::IsUtf8(charset)) return QStringLiteral("UTF-8");
    return QString::fromLatin1(charset);
}

QString FullName(const QByteArray& charset) {
    if (charset.compare("CP932", Qt::CaseInsensitive) == 0) return QStringLiteral("Windows の Shift_JIS (CP932)");
    return ShortName(charset);
}

bool SameCharset(const QByteArray& a, const QByteArray& b) {
    return (charset::IsUtf8(a) && charset::IsUtf8(b)) || a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

CharsetRemark DescribeLoadedFile(const QString& path, const QByteArray& readAs, bool replaced, const QByteArray& savedAs) {
    QStringList notes;
    QString toolTip = QStringLiteral("%1 を %2 として読み込みました。").arg(path, FullName(readAs));
    if (replaced) {
        notes << QStringLiteral("読めないバイトを置換");
        toolTip += QStringLiteral("\n%1 として読めないバイトは U+FFFD (\uFFFD) に置き換えました。").arg(ShortName(readAs));
    }
    if (!SameCharset(readAs, savedAs)) {
        notes << QStringLiteral("保存は %1").arg(ShortName(savedAs));
        const QString saved = charset::IsUtf8(savedAs) ? QStringLiteral("UTF-8 (BOM 付き)") : FullName(savedAs);
        toolTip += QStringLiteral("\n「結果を保存」は %1 で書き込みます。").arg(saved);
    }
    QString reading = ShortName(readAs);
    if (!notes.isEmpty()) reading += QStringLiteral("（%1）").arg(notes.join(QStringLiteral("、")));
    return {QFileInfo(path).fileName(), reading, toolTip};
}
