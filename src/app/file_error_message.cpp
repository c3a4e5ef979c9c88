/*
 * Turns a stored exception into the sentence the error box shows, or into nothing when it is no
 * failure of a text file. FileFailureMessage rethrows the exception, and its type picks the
 * WindowMessage overload. The overload chooses a reason by cause and fits it into the wording for
 * opening or for creating a file.
 */
#include "file_error_message.h"

#include "local_path.h"

#include "charset/error.h"
#include "charset/system_text.h"
#include "files/error.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The file need not exist for its path to be made absolute, which suits failures to find one.
// ShownPath comes last, so that the separators are settled before it adds backslashes of its own.
QString Absolute(const QString& path) { return ShownPath(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())); }

// The program's own texts, as they have always read; the path as it is, so that a path
// copied from the box finds the file.
QString Open(const QString& path, const QString& reason) {
    // Both values go in through one arg() call: in two chained calls, a "%2" within the path would
    // be taken for the place of the reason.
    return QStringLiteral("ファイル %1 は開けません。 %2 ").arg(Absolute(path), reason);
}

QString Create(const QString& path, const QString& reason) {
    return QStringLiteral("ファイル \"%1\" を作成できません。%2").arg(Absolute(path), reason);
}

QString Character(char32_t codePoint) {
    // Pads to at least four digits: 0xE9 gives U+00E9, while 0x1F600 keeps its five.
    const QString code = QStringLiteral("U+%1").arg(uint(codePoint), 4, 16, QLatin1Char('0')).toUpper();
    // Control characters and lone surrogates have nothing to show between the brackets, so they
    // appear by code alone.
    const bool showable = codePoint >= 0x20 && !QChar::isSurrogate(codePoint) && codePoint != 0x7F;
    return showable ? QStringLiteral("「%1」(%2)").arg(QString::fromUcs4(&codePoint, 1), code) : code;
}

QString WindowMessage(const files::Error& error) {
    using files::Cause;
    const QString& path = error.file();
    auto opened = [&](const QString& reason) {
        return error.access() == files::Access::Read ? Open(path, reason) : Create(path, reason);
    };
    switch (error.cause()) {
    case Cause::System:
        return opened(charset::SystemErrorText(error.errorNumber()));
    case Cause::NotRegularFile:
        return opened(QStringLiteral("通常のファイルではありません"));
    case Cause::IncompleteWrite:
        return QStringLiteral("ファイル \"%1\" への書き込みが途中で失敗しました。%2。ファイルの内容は不完全になっているおそれがあります")
            .arg(Absolute(path), charset::SystemErrorText(error.errorNumber()));
    case Cause::Replaced:
        return opened(
            QStringLiteral("書き込みの間にほかのプログラムがファイルを置き換えたため、どちらのファイルも変更していません"));
    case Cause::Changed:
        return opened(QStringLiteral("読み込みの間にファイルが書き換えられました"));
    }
    // Reached only by a cause that has no case above; the exception's own text then stands in.
    return QString::fromUtf8(error.what());
}

QString WindowMessage(const charset::Error& error) {
    using charset::Cause;
    const QString& path = error.file();
    const charset::ErrorDetails& details = error.details();
    switch (error.cause()) {
    case Cause::InvalidAfterMark:
        return Open(path, QStringLiteral("UTF-8 の印がありますが、正しい UTF-8 ではありません"));
    case Cause::Undecodable:
        return Open(path, QStringLiteral("バイト %1 は %2 として正しくありません")
                              .arg(QString::number(details.byteOffset), QString::fromLatin1(details.charset)));
    // Arises when text is being written, hence the wording for creating a file where the two
    // causes above use the one for opening.
    case Cause::Unencodable:
        return Create(path, QStringLiteral("%1 行 %2 文字目の %3 は %4 で書けません")
                                .arg(QString::number(details.line), QString::number(details.column),
                                     Character(details.character), QString::fromLatin1(details.charset)));
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

std::optional<QString> FileFailureMessage(const std::exception_ptr& failure) {
    try {
        // `failure` must hold an exception: rethrowing a null pointer is undefined.
        std::rethrow_exception(failure);
    } catch (const files::Error& e) {
        return WindowMessage(e);
    } catch (const charset::Error& e) {
        return WindowMessage(e);
    } catch (...) {
    }
    return std::nullopt;
}
