#pragma once

#include "charset/decode.h"
#include "charset/error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The text-file policy of both front ends: what a file is read as, what the filter names
// when an input is not valid in its charset, what counts as the same charset, and what a
// save writes. The window adds its line breaks and words; the filter streams and words.
namespace charset {

// Whether two names name the same charset: as the converter reads names (blanks dropped,
// case folded), and UTF-8 by any of its names.
bool SameCharset(QByteArrayView a, QByteArrayView b);

// What a text file's bytes read as.
struct FileReading {
    QString text;            // with Keep::Text
    QByteArray charset;      // UTF-8, UTF-16LE or UTF-16BE (by the mark), ISO-2022-JP, UTF-8 or
                             // the locale's charset, or the Japanese legacy one it reads as
    bool replaced = false;   // bytes not valid in `charset` became U+FFFD
    std::optional<Failure> failure;  // Cause::InvalidAfterMark: nothing was read
};

// Reads a whole file's bytes, mark included. By the mark: UTF-8 strictly (not valid: the
// failure), UTF-16 with an odd last byte dropped and unpaired surrogates passed through; a
// U+FEFF right after the mark is text. Without a mark, the first that holds: ISO-2022-JP
// when the bytes hold its escapes and read as Japanese in it (it is 7-bit, so valid in
// most locales); UTF-8 under a locale of another charset, when the bytes are valid UTF-8
// beyond ASCII (which another charset's text almost never is, and a single-byte locale
// would read anything); the locale's charset when the bytes are valid there, or all but a
// character the end cuts off (UTF-8 too; it becomes one U+FFFD); the Japanese legacy
// charset the bytes read as Japanese in (CP932, EUC-JP), by the weight of evidence;
// else the locale's charset, each byte not valid there replaced by U+FFFD.
FileReading ReadTextFile(QByteArrayView bytes, const QByteArray& localeCharset, Keep keep = Keep::Text);

// The charset to suggest for an input that is not valid in `failed`: what ReadTextFile
// reads `bytes` as under `localeCharset`, when it reads them with nothing replaced, beyond
// ASCII, and in another charset than `failed`. `whole`: the bytes are the whole input;
// otherwise its start, which is judged up to its last byte below 0x21 (which no character
// of UTF-8 or of the Japanese legacy charsets holds inside it).
std::optional<QByteArray> CharsetHint(QByteArrayView bytes, bool whole, const QByteArray& failed,
                                      const QByteArray& localeCharset);

// What a save writes: the text as it is, in the locale's charset, after the UTF-8 mark when
// that is UTF-8.
struct SaveFormat {
    QByteArray charset;
    bool utf8Mark = false;
};

SaveFormat SaveFormatFor(const QByteArray& localeCharset);

struct SavedText {
    QByteArray mark;  // EF BB BF, or empty
    QByteArray body;
    std::optional<Failure> failure;  // Cause::Unencodable, with the character's line and column
};

// The text as a saved file holds it, nothing added or converted (EncodeText); a character
// the charset cannot hold is the failure, and then nothing is to be written.
SavedText EncodeForSave(QStringView text, const SaveFormat& format);

}  // namespace charset
