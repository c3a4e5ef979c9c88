#pragma once

#include "charset/decode.h"

#include <QByteArray>
#include <QStringDecoder>

#include <memory>
#include <optional>

namespace charset {

class IconvDecoder;

// Where an input's text starts, and what it is read in.
struct TextStart {
    Encoding encoding;   // Locale: read in `charset`
    qsizetype length;    // bytes of the mark taken off
    QByteArray charset;  // for Encoding::Locale
};

// How an input that is read in `charset` unless a mark says otherwise starts. A mark
// that the charset reads itself is the charset's: the bytes it reads as U+FEFF are taken
// off, and iconv's UTF-16 and UTF-32, which take their own marks off and learn the byte
// order from them, are given theirs (so a UTF-32 mark under UTF-32 is never read as the
// UTF-16 LE mark it starts with). A UTF-32 mark of the other byte order than the
// charset's decides the order, as the UTF-16 marks do. Any other input is as DetectMark
// says: the UTF-8 and UTF-16 marks decide, and without one the text is in `charset`.
TextStart DetectTextStart(QByteArrayView head, const QByteArray& charset);

// Whether these first bytes of an input are enough for DetectTextStart.
bool TextStartDecided(QByteArrayView head);

// Where a text stopped being valid in its character set.
struct DecodeError {
    qint64 offset;       // of the first byte that is not valid, from the start of the file
    QByteArray charset;  // as the message names it: UTF-8, UTF-16LE, or the locale's
};

// Decodes a text file that arrives in pieces: by its mark, or else in the locale's
// character set (UTF-8 by the program's own decoder, any other by the system's converter,
// iconv). Strict: at the first byte sequence that is not valid (a sequence cut off at the
// end, an odd byte or an unpaired surrogate of UTF-16 included) it records the error and decodes nothing
// more, so that nothing is ever replaced. The output of all pieces taken together is the
// text of the whole up to that point, however it is split, and each piece gives
// everything that no later byte can change.
class StreamDecoder {
public:
    explicit StreamDecoder(QByteArray localeCharset);
    // For bytes whose encoding is already known, starting at `offset` in the file (after a
    // mark already taken off).
    StreamDecoder(QByteArray localeCharset, Encoding encoding, qint64 offset);
    StreamDecoder(StreamDecoder&&) noexcept;
    ~StreamDecoder();

    void Feed(QByteArrayView bytes, QString& out);
    // Ends the file and appends the rest.
    void Finish(QString& out);

    const std::optional<DecodeError>& error() const { return error_; }

private:
    void start(QString& out);
    void use(Encoding encoding, QByteArray charset);
    void decode(QByteArrayView bytes, bool atEnd, QString& out);
    void decodeUtf16(QByteArrayView bytes, bool atEnd, QString& out);
    void decodeByIconv(QByteArrayView bytes, bool atEnd, QString& out);
    bool decodeRun(QByteArrayView bytes, QString& text) const;
    qsizetype firstInvalid(QByteArrayView bytes) const;
    void failAt(qsizetype index, QString& out);

    QByteArray localeCharset_;
    QByteArray charset_;              // what the bytes are decoded as
    std::optional<Encoding> encoding_;  // known once the mark is
    qint64 offset_ = 0;               // of held_'s first byte in the file
    QByteArray held_;                 // the first bytes until the mark is known, then the
                                      // end of a character that later bytes complete
    QStringDecoder utf16_;            // UTF-16 keeps its own state across pieces
    qint64 unitsStart_ = 0;           // UTF-16: the offset of the first unit
    qint64 unitsDone_ = 0;            // UTF-16: units passed on
    QString heldUnit_;                // UTF-16: a high surrogate at the end of a piece
    std::unique_ptr<IconvDecoder> iconv_;  // every charset but UTF-8 and UTF-16; keeps its
                                           // shift state across pieces
    std::optional<DecodeError> error_;
};

}  // namespace charset
