/*
 * Decodes text that arrives in pieces whose ends may fall anywhere. Bytes collect in held_ until
 * three are there or the file ends; start() then reads the mark, use() picks the decoder, and
 * later pieces go straight to decode(). For UTF-8, held_ then carries the cut-off sequence from
 * piece to piece. Finish() must come last, or those bytes are lost.
 */
#include "stream_decoder.h"

#include "charset.h"

namespace textfile {

namespace {

constexpr qsizetype kLongestMark = 3;

// The longest prefix that does not end inside a UTF-8 sequence which later bytes could
// still complete.
qsizetype CompleteUtf8Prefix(QByteArrayView bytes) {
    // Looks back at most three bytes for the last lead byte. For 41 E3 81 it finds E3 at back = 2,
    // whose length 3 is more than 2, so the prefix is 1 byte. Three continuation bytes in a row
    // leave nothing to wait for.
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(bytes[n - back]);
        if ((c & 0xC0) == 0x80) continue;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? n - back : n;
    }
    return n;
}

}  // namespace

StreamDecoder::StreamDecoder(QByteArray localeCharset) : localeCharset_(std::move(localeCharset)) {}

StreamDecoder::StreamDecoder(QByteArray localeCharset, Encoding encoding) : localeCharset_(std::move(localeCharset)) {
    use(encoding);
}

void StreamDecoder::Feed(QByteArrayView bytes, QString& out) {
    if (encoding_) return decode(bytes, false, out);
    held_.append(bytes);
    if (held_.size() >= kLongestMark) start(out);
}

void StreamDecoder::Finish(QString& out) {
    // A file shorter than three bytes gets here with its encoding still open.
    if (!encoding_) start(out);
    decode({}, true, out);
}

void StreamDecoder::start(QString& out) {
    const Mark mark = DetectMark(held_);
    // held_ is emptied first, because decode() puts it before the bytes it is given and would
    // double the head.
    const QByteArray head = std::exchange(held_, {});
    use(mark.encoding);
    decode(QByteArrayView(head).sliced(mark.length), false, out);
}

void StreamDecoder::use(Encoding encoding) {
    encoding_ = encoding;
    switch (encoding) {
    case Encoding::Utf8:
        utf8_ = true;
        break;
    case Encoding::Utf16LE:
        decoder_ = QStringDecoder(QStringConverter::Utf16LE);
        break;
    case Encoding::Utf16BE:
        decoder_ = QStringDecoder(QStringConverter::Utf16BE);
        break;
    case Encoding::Locale:
        utf8_ = IsUtf8(localeCharset_);
        if (!utf8_) decoder_ = QStringDecoder(localeCharset_.constData());
        break;
    }
}

void StreamDecoder::decode(QByteArrayView bytes, bool atEnd, QString& out) {
    if (!utf8_) {
        // A stateful decoder carries a split sequence over, and drops an odd UTF-16 byte at
        // the end as the whole-file rule does.
        out += decoder_.decode(bytes);
        return;
    }
    QByteArray joined;
    if (!held_.isEmpty()) {
        joined = held_;
        joined.append(bytes);
        bytes = joined;
    }
    const qsizetype cut = atEnd ? bytes.size() : CompleteUtf8Prefix(bytes);
    // Stateless, so that a sequence still cut off at the end counts as an error.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    out += decoder.decode(bytes.first(cut));
    // A locale that is UTF-8 also decodes here, but its bad bytes do not set the flag.
    if (decoder.hasError() && *encoding_ == Encoding::Utf8) invalidUtf8_ = true;
    held_ = bytes.sliced(cut).toByteArray();
}

}  // namespace textfile
