/*
 * Builds the sentence that tells the user why the dictionary cannot be used, chosen by the error's
 * cause. Both public functions go through Compose and differ only in whether the reason is
 * included.
 */
#include "dictionary_message.h"

#include "local_path.h"

#include "charset/system_text.h"
#include "files/native_name.h"
#include "reading/kanji_reader.h"

#include <QStringList>

namespace {

// The reason in brackets after what it explains, where `withReason`.
QString Compose(const reading::DictionaryError& error, bool withReason) {
    using Cause = reading::DictionaryError::Cause;
    const QString file = ShownPath(files::PathFromNative(error.file()));
    // The reason carries its own brackets, so leaving it empty still gives a whole sentence. An
    // error number of 0 means there is no system error to name, and the error's detail text is
    // used instead.
    const QString reason = !withReason ? QString()
                           : QStringLiteral("（%1）")
                                 .arg(error.errorNumber() != 0 ? charset::SystemErrorText(error.errorNumber())
                                                               : QString::fromLocal8Bit(error.detail()));
    const QString package = QString::fromUtf8(reading::kDictionaryPackage);
    QString message;
    switch (error.cause()) {
    case Cause::Missing:
        // Returns at once: the advice to install must not be followed by the one to reinstall.
        return QStringLiteral("漢字の読みに使う辞書がありません。パッケージ %1 をインストールしてください%2")
            .arg(package, reason);
    case Cause::Broken:
        message = QStringLiteral("漢字の読みに使う辞書のファイル %1 が壊れています%2").arg(file, reason);
        break;
    case Cause::Unreadable:
        message = QStringLiteral("漢字の読みに使うファイル %1 を読めません%2").arg(file, reason);
        break;
    case Cause::Unsupported: {
        QStringList supported;
        for (const std::string_view name : reading::kSupportedDictionaries)
            supported << QString::fromUtf8(name.data(), qsizetype(name.size()));
        return QStringLiteral("辞書 %1 は漢字の読みに使えません%2。使える辞書は %3 です")
            .arg(file, reason, supported.join(QStringLiteral("、")));
    }
    }
    // Of the causes above, only Broken and Unreadable get here.
    if (error.packageHelps()) message += QStringLiteral("。パッケージ %1 を入れ直してください").arg(package);
    return message;
}

}  // namespace

QString DictionaryMessage(const reading::DictionaryError& error) { return Compose(error, true); }
QString DictionaryTip(const reading::DictionaryError& error) { return Compose(error, false); }
