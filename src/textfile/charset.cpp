#include "charset.h"

#include "iconv_codec.h"

#include <clocale>
#include <langinfo.h>

namespace textfile {

QByteArray UsableCharset(QByteArrayView name) {
    const QByteArray utf8("UTF-8");
    // What nl_langinfo reports for the C and POSIX locales.
    if (name.isEmpty() || name == "ANSI_X3.4-1968" || name == "ASCII") return utf8;
    // Decoded without iconv, so its converter's module need not load (which a process out
    // of descriptors could not do).
    if (IsUtf8(name)) return name.toByteArray();
    const QByteArray owned = name.toByteArray();
    return IconvKnows(owned) ? owned : utf8;
}

QByteArray LocaleCharset() {
    static const QByteArray charset = [] {
        std::setlocale(LC_ALL, "");
        return UsableCharset(nl_langinfo(CODESET));
    }();
    return charset;
}

bool IsUtf8(QByteArrayView charset) {
    QByteArray name = NormalizedCharsetName(charset);
    // The converters' names may end in slashes (UTF-8//, ISO-10646/UTF8/).
    while (name.endsWith('/')) name.chop(1);
    // The system's names for its UTF-8 converter.
    for (const char* alias : {"UTF-8", "UTF8", "ISO-10646/UTF8", "ISO-10646/UTF-8", "ISO-IR-193", "OSF05010001"})
        if (name == alias) return true;
    return false;
}

}  // namespace textfile
