#include "text_file_save.h"

#include "charset/error.h"
#include "charset/locale_charset.h"
#include "files/atomic_file.h"
#include "utf/text_position.h"
#include "utf/code_points.h"

SavedText EncodeForSave(QStringView text, QByteArrayView charset) {
    charset::Encoded encoded = charset::EncodeText(text, charset);
    SavedText result{{}, std::move(encoded.body), encoded.unencodable};
    if (!result.unencodable && charset::IsUtf8(charset)) result.mark = QByteArray("\xEF\xBB\xBF");
    return result;
}

void SaveTextFile(const QString& path, const QString& text) { SaveTextFile(path, text, charset::LocaleCharset()); }

void SaveTextFile(const QString& path, const QString& text, QByteArrayView charset) {
    const SavedText encoded = EncodeForSave(text, charset);
    if (encoded.unencodable) {
        const utf::TextPosition position =
            utf::PositionOf(utf::View(text), std::size_t(encoded.unencodable->index));
        throw charset::Error(path, charset::Cause::Unencodable,
                             {.charset = charset.toByteArray(),
                              .character = encoded.unencodable->codePoint,
                              .line = position.line,
                              .column = position.column});
    }
    files::AtomicFile file(path);
    file.Write(encoded.mark);
    file.Write(encoded.body);
    file.Commit();
}
