#include "charset/locale_charset.h"

#include "charset/iconv_codec.h"
#include "utf/code_points.h"

#include <langinfo.h>
#include <locale.h>

namespace charset {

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
    // The environment's locale, asked for its own: the program's global locale is left as
    // it is (Qt sets it at start-up; a library has no business changing it).
    static const QByteArray charset = [] {
        const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
        if (!locale) return UsableCharset(QByteArrayView());
        const QByteArray name(::nl_langinfo_l(CODESET, locale));
        ::freelocale(locale);
        return UsableCharset(name);
    }();
    return charset;
}

bool IsUtf8(QByteArrayView charset) { return utf::IsUtf8Name(std::string_view(charset.data(), std::size_t(charset.size()))); }

}  // namespace charset
