#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <iconv.h>

namespace test_support {

// A fixture in another charset, made by the system's converter (as `iconv -t` would); the
// test stops when the charset cannot hold it.
inline QByteArray Encoded(const QString& text, const char* charset) {
    const QByteArray utf8 = text.toUtf8();
    const iconv_t cd = ::iconv_open(charset, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) qFatal("no converter to %s", charset);
    QByteArray out(utf8.size() * 4 + 16, Qt::Uninitialized);
    char* in = const_cast<char*>(utf8.constData());
    std::size_t inLeft = std::size_t(utf8.size());
    char* to = out.data();
    std::size_t toLeft = std::size_t(out.size());
    if (::iconv(cd, &in, &inLeft, &to, &toLeft) == std::size_t(-1) || ::iconv(cd, nullptr, nullptr, &to, &toLeft) == std::size_t(-1))
        qFatal("%s cannot hold the fixture", charset);
    ::iconv_close(cd);
    out.truncate(out.size() - qsizetype(toLeft));
    return out;
}

}  // namespace test_support
