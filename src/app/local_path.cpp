#include "local_path.h"

#include "files/native_name.h"

#include <QUrl>

std::optional<QString> LocalPathOf(const QUrl& url) {
    if (!url.isLocalFile()) return std::nullopt;
    // A host other than this one is a share the system mounts elsewhere: Qt's own reading.
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) return url.toLocalFile();
    return files::PathFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString ShownPath(const QString& path) {
    QString shown;
    shown.reserve(path.size());
    for (const QChar c : path) {
        if (files::IsEscapedByte(c.unicode()))
            shown += QStringLiteral("\\x") +
                     QString::number(files::EscapedByte(c.unicode()), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}
