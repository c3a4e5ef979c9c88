/*
 * Picks the bytes a charset is guessed from after a decoding error: the file read again from its
 * start, or the beginning kept from an input that has no such start.
 */
#include "charset_hint.h"

#include "charset/locale_charset.h"
#include "charset/text_file.h"
#include "files/posix_io.h"

#include <algorithm>
#include <new>

namespace cli {

namespace {

constexpr qsizetype kPiece = 1024 * 1024;

// Everything from `start` to the end of the file; nothing when it cannot be read.
std::optional<QByteArray> ReadToEnd(int fd, qint64 start) {
    QByteArray bytes;
    for (;;) {
        const qsizetype filled = bytes.size();
        bytes.resize(filled + kPiece);
        const ssize_t n = files::posix::PreadAll(fd, bytes.data() + filled, std::size_t(kPiece), off_t(start + filled));
        if (n < 0) return std::nullopt;
        bytes.resize(filled + qsizetype(n));
        // A full piece may not be the last: a file of exactly 1 MiB takes a second round, which
        // reads 0 bytes.
        if (n < kPiece) return bytes;
    }
}

}  // namespace

void HeldBytes::Keep(QByteArrayView bytes) {
    // An empty read at the end of the input comes here too: without this return, 0 > 0 would clear
    // the flag and a cut beginning would pass for the whole.
    if (overflowed_) return;
    const qsizetype room = kLimit - held_.size();
    held_.append(bytes.first(std::min(room, bytes.size())));
    overflowed_ = bytes.size() > room;
}

std::optional<QByteArray> InputCharsetHint(int fd, qint64 start, const HeldBytes& held, const QByteArray& failed) {
    if (start < 0) return charset::CharsetHint(held.bytes(), held.whole(), failed, charset::LocaleCharset());
    try {
        const std::optional<QByteArray> bytes = ReadToEnd(fd, start);
        if (!bytes) return std::nullopt;
        return charset::CharsetHint(*bytes, true, failed, charset::LocaleCharset());
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace cli
