#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace textfile {

// A character that the target character set cannot hold.
struct Unencodable {
    qsizetype index;   // UTF-16 index of the character in the text
    char32_t codePoint;  // an unpaired surrogate is reported as itself
};

struct Encoded {
    QByteArray mark;  // EF BB BF when the character set is UTF-8, else empty
    QByteArray body;
    std::optional<Unencodable> unencodable;  // set when the text cannot be saved as is
};

// The character at `index`: a surrogate pair as one code point, an unpaired surrogate as
// itself.
char32_t CodePointAt(QStringView text, qsizetype index);

// The line breaks in `text`, each of CR LF, CR and LF one, as editors count them.
// `afterCr` says whether the text before ended in CR, whose LF may start this one, and
// is updated for the text after.
qint64 CountLineBreaks(QStringView text, bool& afterCr);

// Where the character at `index` stands, as a person counts: lines end at CR LF, CR or
// LF, columns count characters (a surrogate pair is one), both from 1.
struct TextPosition {
    qint64 line;
    qint64 column;
};
TextPosition PositionOf(QStringView text, qsizetype index);

// The text in `charset`, nothing added or converted, and no mark: UTF-8 by the program's
// own encoder, any other charset by the system's converter (iconv). A character that the
// charset cannot hold is refused, never given a substitute: then `body` holds only what
// comes before that character.
Encoded EncodeText(QStringView text, QByteArrayView charset);
// EncodeText for UTF-8, for callers that know the charset already.
Encoded EncodeUtf8Text(QStringView text);

// The text in `charset` for a message, where a character the charset cannot hold is
// shown as "?" rather than lose the whole line.
QByteArray EncodeReplacing(QStringView text, QByteArrayView charset);

// The text as a saved file holds it: EncodeText, with the UTF-8 mark first when `charset`
// is UTF-8.
Encoded EncodeForSave(QStringView text, QByteArrayView charset);

}  // namespace textfile
