#include "charset/stream_decoder.h"

#include "iconv_converters.h"
#include "strict_decode.h"

#include "charset/locale_charset.h"
#include "utf/code_points.h"

namespace charset {

namespace {

// Keeps a U+FEFF that follows the mark: it is text, not a second mark.
constexpr auto kFlags = QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

// UTF-8 never uses a byte below '0' inside a multi-byte character, so the text splits
// after such a byte (a line break, a blank) into parts that decode on their own.
qsizetype AfterLastSafeByte(QByteArrayView bytes) {
    for (qsizetype i = bytes.size(); i > 0; --i)
        if (static_cast<unsigned char>(bytes[i - 1]) < 0x30) return i;
    return 0;
}

constexpr qsizetype kLongestCharacter = 4;

const QByteArrayView kUtf32LEMark("\xFF\xFE\0\0", 4);
const QByteArrayView kUtf32BEMark("\0\0\xFE\xFF", 4);

enum class MarkReading {
    Text,        // the charset reads the bytes as text, or cannot read them
    Character,   // as U+FEFF
    OwnMark,     // takes them off itself
};

MarkReading ReadMark(QByteArrayView mark, const QByteArray& charset) {
    const std::optional<QString> text = DecodeStrictly(mark, charset);
    if (!text) return MarkReading::Text;
    if (text->isEmpty()) return MarkReading::OwnMark;
    return *text == QStringView(u"\uFEFF") ? MarkReading::Character : MarkReading::Text;
}

}  // namespace

TextStart DetectTextStart(QByteArrayView head, const QByteArray& charset) {
    for (QByteArrayView mark : {kUtf32LEMark, kUtf32BEMark, QByteArrayView("\xEF\xBB\xBF"), QByteArrayView("\xFF\xFE"),
                                QByteArrayView("\xFE\xFF")}) {
        if (!head.startsWith(mark)) continue;
        switch (ReadMark(mark, charset)) {
        case MarkReading::OwnMark:
            return {Encoding::Locale, 0, charset};
        case MarkReading::Character:
            // UTF-8's own mark, named in messages as any UTF-8 mark is.
            if (IsUtf8(charset)) return {Encoding::Utf8, mark.size(), charset};
            return {Encoding::Locale, mark.size(), charset};
        case MarkReading::Text:
            break;
        }
    }
    if (head.startsWith(kUtf32LEMark) && ReadMark(kUtf32BEMark, charset) != MarkReading::Text)
        return {Encoding::Locale, 4, "UTF-32LE"};
    if (head.startsWith(kUtf32BEMark) && ReadMark(kUtf32LEMark, charset) != MarkReading::Text)
        return {Encoding::Locale, 4, "UTF-32BE"};
    const Mark mark = DetectMark(head);
    return {mark.encoding, mark.length, charset};
}

bool TextStartDecided(QByteArrayView head) {
    if (head.size() >= kUtf32LEMark.size()) return true;
    for (QByteArrayView mark : {kUtf32LEMark, kUtf32BEMark})
        if (mark.startsWith(head)) return false;
    return MarkDecided(head);
}

StreamDecoder::StreamDecoder(QByteArray localeCharset) : localeCharset_(std::move(localeCharset)) {}

StreamDecoder::StreamDecoder(QByteArray localeCharset, Encoding encoding, qint64 offset)
    : localeCharset_(std::move(localeCharset)), offset_(offset) {
    use(encoding, localeCharset_);
}

StreamDecoder::StreamDecoder(StreamDecoder&&) noexcept = default;
StreamDecoder::~StreamDecoder() = default;

void StreamDecoder::Feed(QByteArrayView bytes, QString& out) {
    if (error_) return;
    if (encoding_) return decode(bytes, false, out);
    held_.append(bytes);
    if (TextStartDecided(held_)) start(out);
}

void StreamDecoder::Finish(QString& out) {
    if (error_) return;
    if (!encoding_) start(out);
    decode({}, true, out);
}

void StreamDecoder::start(QString& out) {
    const TextStart start = DetectTextStart(held_, localeCharset_);
    const QByteArray head = std::exchange(held_, {});
    offset_ = start.length;
    use(start.encoding, start.charset);
    decode(QByteArrayView(head).sliced(start.length), false, out);
}

void StreamDecoder::use(Encoding encoding, QByteArray charset) {
    encoding_ = encoding;
    switch (encoding) {
    case Encoding::Utf8:
        charset_ = "UTF-8";
        break;
    case Encoding::Utf16LE:
        charset_ = "UTF-16LE";
        unitsStart_ = offset_;
        utf16_ = QStringDecoder(QStringConverter::Utf16LE, QStringConverter::Flag::ConvertInitialBom);
        break;
    case Encoding::Utf16BE:
        charset_ = "UTF-16BE";
        unitsStart_ = offset_;
        utf16_ = QStringDecoder(QStringConverter::Utf16BE, QStringConverter::Flag::ConvertInitialBom);
        break;
    case Encoding::Locale:
        charset_ = std::move(charset);
        if (!IsUtf8(charset_)) iconv_ = std::make_unique<IconvDecoder>(charset_);
        break;
    }
}

bool StreamDecoder::decodeRun(QByteArrayView bytes, QString& text) const {
    QStringDecoder decoder(QStringConverter::Utf8, kFlags);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Where the first invalid sequence starts.
qsizetype StreamDecoder::firstInvalid(QByteArrayView bytes) const {
    return qsizetype(utf::ValidUtf8Prefix(std::string_view(bytes.data(), std::size_t(bytes.size()))).valid);
}

// What comes before the error is decoded all the same: the output before an error must not
// depend on how the bytes were cut into pieces.
void StreamDecoder::failAt(qsizetype index, QString& out) {
    QString text;
    if (decodeRun(QByteArrayView(held_).first(index), text)) out += text;
    error_ = DecodeError{offset_ + index, charset_};
}

// Strict as every other charset: a surrogate without its partner is not a character, and
// passing it on would make the output's encoder take the blame for the input's fault.
void StreamDecoder::decodeUtf16(QByteArrayView bytes, bool atEnd, QString& out) {
    const QString units = std::exchange(heldUnit_, {}) + utf16_.decode(bytes);
    offset_ += bytes.size();
    if (const auto i = qsizetype(utf::FirstUnpairedSurrogate(utf::View(units))); i < units.size()) {
        out += QStringView(units).first(i);
        if (units[i].isHighSurrogate() && i + 1 == units.size() && !atEnd) {
            heldUnit_ = units.sliced(i);  // its partner may come with the next piece
            unitsDone_ += i;
            return;
        }
        error_ = DecodeError{unitsStart_ + 2 * (unitsDone_ + i), charset_};
        return;
    }
    out += units;
    unitsDone_ += units.size();
    if (atEnd && offset_ % 2 != 0) error_ = DecodeError{offset_ - 1, charset_};
}

void StreamDecoder::decode(QByteArrayView bytes, bool atEnd, QString& out) {
    if (utf16_.isValid()) return decodeUtf16(bytes, atEnd, out);
    if (iconv_) return decodeByIconv(bytes, atEnd, out);
    held_.append(bytes);
    QString text;
    const qsizetype safe = atEnd ? held_.size() : AfterLastSafeByte(held_);
    if (safe > 0) {
        const QByteArrayView run = QByteArrayView(held_).first(safe);
        if (!decodeRun(run, text)) return failAt(firstInvalid(run), out);
        out += text;
        held_.remove(0, safe);
        offset_ += safe;
    }
    if (atEnd) return;
    // After the last safe byte: as much as already makes whole characters.
    for (qsizetype end = held_.size(); end > 0 && end > held_.size() - kLongestCharacter; --end) {
        if (!decodeRun(QByteArrayView(held_).first(end), text)) continue;
        out += text;
        held_.remove(0, end);
        offset_ += end;
        return;
    }
    if (held_.size() >= kLongestCharacter) failAt(firstInvalid(held_), out);
}

// The converter goes as far as it can; only a character cut off at the end of a piece
// waits for the next.
void StreamDecoder::decodeByIconv(QByteArrayView bytes, bool atEnd, QString& out) {
    if (!held_.isEmpty()) {
        held_.append(bytes);
        bytes = held_;
    }
    const IconvDecoder::Result r = iconv_->Decode(bytes, out);
    offset_ += r.consumed;
    const bool failed = r.status == IconvDecoder::Status::Invalid || (atEnd && r.status != IconvDecoder::Status::Done);
    // The end of the text, or where it stops being valid: the letter the converter may
    // hold back for a combining mark belongs to it all the same.
    if (failed || atEnd) iconv_->Finish(out);
    if (failed) {
        error_ = DecodeError{offset_, charset_};
        held_.clear();
        return;
    }
    held_ = bytes.sliced(r.consumed).toByteArray();
}

}  // namespace charset
