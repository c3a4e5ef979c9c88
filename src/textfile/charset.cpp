#include "charset.h"

#include <QStringConverter>
#include <QStringDecoder>

#include <clocale>
#include <langinfo.h>

namespace textfile {

QByteArray UsableCharset(QByteArrayView name) {
    const QByteArray utf8("UTF-8");
    // What nl_langinfo reports for the C and POSIX locales.
    if (name.isEmpty() || name == "ANSI_X3.4-1968" || name == "ASCII") return utf8;
    const QByteArray owned = name.toByteArray();
    if (!QStringDecoder(owned.constData()).isValid() || !QStringEncoder(owned.constData()).isValid()) return utf8;
    return owned;
}

QByteArray LocaleCharset() {
    static const QByteArray charset = [] {
        std::setlocale(LC_ALL, "");
        return UsableCharset(nl_langinfo(CODESET));
    }();
    return charset;
}

bool IsUtf8(QByteArrayView charset) {
    return QStringConverter::encodingForName(charset.toByteArray().constData()) == QStringConverter::Utf8;
}

}  // namespace textfile
