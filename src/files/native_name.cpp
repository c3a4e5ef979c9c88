/*
 * Converts names in alternating steps: a run of ordinary text, then one escaped byte, until the
 * input is used up. Both directions use the same offset, 0xDC00, so they must change together.
 */
#include "files/native_name.h"

#include "utf/code_points.h"

#include <QStringEncoder>

namespace files {

QString PathFromNative(QByteArrayView name) {
    QString path;
    path.reserve(name.size());
    while (!name.isEmpty()) {
        const auto valid = qsizetype(utf::ValidUtf8Prefix(std::string_view(name.data(), std::size_t(name.size()))).valid);
        path += QString::fromUtf8(name.first(valid));
        if (valid == name.size()) break;
        // The byte 0xE9 becomes U+DCE9. For "ab", 0xE9, "c", valid is 2 and the loop goes on with
        // "c".
        path += QChar(char16_t(0xDC00 + static_cast<unsigned char>(name[valid])));
        name = name.sliced(valid + 1);
    }
    return path;
}

QByteArray NativePath(QStringView path) {
    QByteArray name;
    name.reserve(path.size());
    while (!path.isEmpty()) {
        qsizetype run = 0;
        while (run < path.size() && !IsEscapedByte(path[run].unicode())) ++run;
        name += QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom).encode(path.first(run));
        if (run == path.size()) break;
        name += char(EscapedByte(path[run].unicode()));
        path = path.sliced(run + 1);
    }
    return name;
}

}  // namespace files
