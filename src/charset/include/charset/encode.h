#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <optional>

namespace charset {

// A character that the target character set cannot hold.
struct Unencodable {
    qsizetype index;   // UTF-16 index of the character in the text
    char32_t codePoint;  // an unpaired surrogate is reported as itself
};

struct Encoded {
    QByteArray body;
    std::optional<Unencodable> unencodable;  // set when the text cannot be saved as is
};

// The text in `charset`, nothing added or converted, and no mark: UTF-8 by the program's
// own encoder, any other charset by the system's converter (iconv). A character that the
// charset cannot hold is refused, never given a substitute: then `body` holds only what
// comes before that character.
Encoded EncodeText(QStringView text, QByteArrayView charset);

}  // namespace charset
