/*
 * Turns a caught exception into one line for the user, by rethrowing it and letting the catch
 * clauses sort it by type. FailureLine tries FileFailureOf first, for the errors that name a file
 * and have a cause to put in words. What that leaves is rethrown for the output and dictionary
 * errors, and the rest goes to OtherReason, the one path where the caller's subject is used.
 */
#include "error_text.h"

#include "filter.h"

#include "charset/error.h"
#include "files/error.h"

#include "charset/file_name.h"
#include "charset/system_text.h"
#include "reading/kanji_reader.h"

#include <QCoreApplication>
#include <QStringList>

#include <new>
#include <system_error>

namespace cli {

namespace {

QString Undecodable(const charset::ErrorDetails& details) {
    const QString reason = QCoreApplication::translate("mazeko-cli", "byte %1 is not valid %2")
                               .arg(QString::number(details.byteOffset), QString::fromLatin1(details.charset));
    if (details.hint.isEmpty()) return reason;
    // Both %2 take the hint: "byte 10 is not valid UTF-8 (it looks like EUC-JP: try -f EUC-JP)".
    // The two arguments go in with one call, so a percent sign inside the reason is not taken for
    // a place to fill.
    return QCoreApplication::translate("mazeko-cli", "%1 (it looks like %2: try -f %2)")
        .arg(reason, QString::fromLatin1(details.hint));
}

// Installing or reinstalling the package only where that helps; the file at fault and the
// system's or MeCab's reason always.
QString DictionaryReason(const reading::DictionaryError& error) {
    using Cause = reading::DictionaryError::Cause;
    const QString file = charset::ShownName(QByteArray::fromStdString(error.file()));
    // An error number of 0 means that the system gave no reason, and the error's own detail stands
    // in for it.
    const QString reason = error.errorNumber() != 0 ? charset::SystemErrorText(error.errorNumber())
                                                    : QString::fromLocal8Bit(error.detail());
    const QString package = QString::fromUtf8(reading::kDictionaryPackage);
    switch (error.cause()) {
    case Cause::Missing:
        return QCoreApplication::translate(
                   "mazeko-cli", "kanji cannot be read as kana without their dictionary (%1); install the package %2")
            .arg(reason, package);
    case Cause::Broken:
        if (error.packageHelps())
            return QCoreApplication::translate("mazeko-cli",
                                               "kanji cannot be read as kana: the dictionary file %1 is damaged (%2); "
                                               "reinstall the package %3")
                .arg(file, reason, package);
        return QCoreApplication::translate("mazeko-cli",
                                           "kanji cannot be read as kana: the dictionary file %1 is damaged (%2)")
            .arg(file, reason);
    case Cause::Unreadable:
        return QCoreApplication::translate("mazeko-cli", "kanji cannot be read as kana: %1 cannot be read (%2)")
            .arg(file, reason);
    case Cause::Unsupported: {
        QStringList supported;
        // A string_view need not end in a zero byte, so its size is passed along.
        for (const std::string_view name : reading::kSupportedDictionaries)
            supported << QString::fromUtf8(name.data(), qsizetype(name.size()));
        return QCoreApplication::translate("mazeko-cli",
                                           "kanji cannot be read as kana with the dictionary %1 (%2); "
                                           "the dictionaries supported are %3")
            .arg(file, reason, supported.join(QStringLiteral(", ")));
    }
    }
    // Reached only with a cause that no case above takes: the bare reason is still shown.
    return reason;
}

// Why anything else failed: the system's reason where there is one, else what the
// exception says (MeCab's reason for a text it could not take, for one).
QString OtherReason(std::exception_ptr failure) {
    // The order of the clauses matters: bad_alloc and system_error both derive from
    // std::exception, whose clause would otherwise take them and show only what().
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return QCoreApplication::translate("mazeko-cli", "out of memory");
    } catch (const std::system_error& e) {
        // Only in these two categories is the value an errno number. In another one, a value of 1
        // would be shown as the system's text for EPERM, which has nothing to do with the failure.
        if (e.code().category() == std::generic_category() || e.code().category() == std::system_category())
            return charset::SystemErrorText(e.code().value());
        return QString::fromLocal8Bit(e.what());
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QCoreApplication::translate("mazeko-cli", "unexpected failure");
}

QString ErrorReason(const files::Error& error) {
    switch (error.cause()) {
    case files::Cause::System:
        return charset::SystemErrorText(error.errorNumber());
    case files::Cause::NotRegularFile:
        return QCoreApplication::translate("mazeko-cli", "not a regular file");
    case files::Cause::IncompleteWrite:
        return QCoreApplication::translate("mazeko-cli", "%1; the file may now be incomplete")
            .arg(charset::SystemErrorText(error.errorNumber()));
    case files::Cause::Replaced:
        return QCoreApplication::translate(
            "mazeko-cli", "the file was replaced while being written; both files are left as they are");
    case files::Cause::Changed:
        return QCoreApplication::translate("mazeko-cli", "the file changed while it was read");
    }
    return QString::fromUtf8(error.what());
}

QString ErrorReason(const charset::Error& error) {
    const charset::ErrorDetails& details = error.details();
    switch (error.cause()) {
    case charset::Cause::InvalidAfterMark:
    case charset::Cause::Undecodable:
        return Undecodable(details);
    case charset::Cause::Unencodable:
        // At least four hex digits, in capitals: 0xE9 becomes U+00E9, while 0x1F600 keeps its
        // five, as rightJustified pads but does not cut here.
        return QCoreApplication::translate("mazeko-cli", "line %1: U+%2 cannot be written in %3")
            .arg(QString::number(details.line),
                 QString::number(uint(details.character), 16).toUpper().rightJustified(4, u'0'),
                 QString::fromLatin1(details.charset));
    }
    return QString::fromUtf8(error.what());
}

}  // namespace

// The pointer must hold an exception, as rethrowing a null one is undefined. Any type but the two
// below ends in the empty result, not in a throw, so that the caller can go on to sort it.
std::optional<FileFailure> FileFailureOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const files::Error& e) {
        return FileFailure{e.file(), ErrorReason(e)};
    } catch (const charset::Error& e) {
        return FileFailure{e.file(), ErrorReason(e)};
    } catch (...) {
    }
    return std::nullopt;
}

QString FailureLine(std::exception_ptr failure, const QString& subject) noexcept {
    try {
        // Outside the inner try on purpose: an exception thrown while these words are put together
        // goes to the outer clauses, and is not mistaken for the failure being described.
        if (std::optional<FileFailure> file = FileFailureOf(failure)) return file->file + QStringLiteral(": ") + file->reason;
        try {
            std::rethrow_exception(failure);
        } catch (const SameAsOutputError& e) {
            return e.file() + QStringLiteral(": ") + QCoreApplication::translate("mazeko-cli", "input file is output file");
        } catch (const reading::DictionaryError& e) {
            return DictionaryReason(e);
        } catch (...) {
            // The current exception is still the failure itself, so OtherReason can rethrow and
            // sort it again. What is thrown inside this handler skips its sibling clauses and
            // reaches the outer ones, which keeps the noexcept promise.
            const QString reason = OtherReason(std::current_exception());
            return subject.isEmpty() ? reason : subject + QStringLiteral(": ") + reason;
        }
    } catch (const std::bad_alloc&) {
        // Out of memory for the words themselves: a line that needs none.
        return QStringLiteral("out of memory");
    } catch (...) {
        return QStringLiteral("unexpected failure");
    }
}

}  // namespace cli
