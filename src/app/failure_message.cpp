/*
 * Turns a caught exception into a message for the user, by trying the file failures first and then
 * rethrowing it to sort it by type.
 */
#include "failure_message.h"

#include "dictionary_message.h"
#include "file_error_message.h"

#include "charset/system_text.h"
#include "reading/kanji_reader.h"

#include <new>
#include <system_error>

QString FailureMessage(const std::exception_ptr& failure) noexcept {
    try {
        if (std::optional<QString> message = FileFailureMessage(failure)) return *message;
        // The handlers are tried in order, so std::exception must stay below the types derived
        // from it. Rethrowing needs a non-null failure.
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            return QStringLiteral("メモリが足りません");
        } catch (const std::system_error& e) {
            return charset::SystemErrorText(e.code().value());
        } catch (const reading::DictionaryError& e) {
            return DictionaryMessage(e);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
        }
        return QStringLiteral("予期しないエラーが発生しました");
    } catch (...) {
        // No memory for the words: ones that need none.
        return QStringLiteral("メモリが足りません");
    }
}
