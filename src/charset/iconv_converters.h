#pragma once

#include "charset/iconv_codec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <iconv.h>

namespace charset {

// The name as the converter reads it: blanks dropped, letters in upper case.
QByteArray NormalizedCharsetName(QByteArrayView charset);

// Bytes in a character set to UTF-16, by the system's converter, in pieces: it keeps its
// shift state from one call to the next. Strict: it stops at the first sequence that is
// not valid and replaces nothing.
class IconvDecoder {
public:
    enum class Status {
        Done,        // every byte converted
        Incomplete,  // stopped at a character that the bytes cut off
        Invalid,     // stopped at a sequence that is not valid
    };
    struct Result {
        qsizetype consumed;  // bytes converted, up to where it stopped
        Status status;
    };

    // The charset must be one that IconvKnows. Throws std::system_error as IconvKnows does.
    explicit IconvDecoder(const QByteArray& charset);
    ~IconvDecoder();
    IconvDecoder(const IconvDecoder&) = delete;
    IconvDecoder& operator=(const IconvDecoder&) = delete;

    Result Decode(QByteArrayView bytes, QString& out);
    // Ends the input: appends what the converter still holds (CP1255, CP1258, TCVN and
    // TSCII keep a letter back in case a combining mark follows it), and returns to the
    // initial state, as after a fresh start.
    void Finish(QString& out);

private:
    iconv_t cd_;
};

// UTF-16 to a character set, by the system's converter, in pieces: it keeps its shift
// state from one call to the next. Strict: it stops at the first character that the
// character set cannot hold, and substitutes nothing.
class IconvEncoder {
public:
    struct Result {
        qsizetype consumed;  // UTF-16 units converted, up to where it stopped
        bool done;           // false: stopped at a character that cannot be written
    };

    // The charset must be one that IconvKnows. Throws std::system_error as IconvKnows does.
    explicit IconvEncoder(const QByteArray& charset);
    ~IconvEncoder();
    IconvEncoder(const IconvEncoder&) = delete;
    IconvEncoder& operator=(const IconvEncoder&) = delete;

    // A high surrogate at the end of `text` stops the conversion before it, unconverted
    // (not done): the caller holds it for the low one.
    Result Encode(QStringView text, QByteArray& out);
    // The bytes that end the text in the initial shift state (ISO-2022-JP's ESC ( B);
    // nothing for a character set without states.
    void Finish(QByteArray& out);

private:
    iconv_t cd_;
};

}  // namespace charset
