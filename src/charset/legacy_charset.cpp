#include "legacy_charset.h"

#include "charset_detector.h"
#include "iconv_converters.h"
#include "strict_decode.h"

#include "charset/decode.h"
#include "charset/stream_decoder.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace charset {

namespace {

// A text up to this size is decoded whole in every candidate; a larger one is judged on a
// sample this long and decoded whole in the best candidate only.
constexpr qsizetype kSample = 64 * 1024;

constexpr std::array<QByteArrayView, 3> kDetectorsCp932{"SHIFT_JIS", "CP932", "WINDOWS-31J"};

// The Japanese legacy charsets, by the system's names: what Windows writes, then the older
// Unix systems' two.
const QList<QByteArray>& JapaneseLegacyCharsets() {
    static const QList<QByteArray> charsets{"CP932", "EUC-JP", "ISO-2022-JP"};
    return charsets;
}

// Whether the detector's name is the candidate charset's.
bool Names(QByteArrayView detected, QByteArrayView charset) {
    if (detected.compare(charset, Qt::CaseInsensitive) == 0) return true;
    if (charset.compare("CP932", Qt::CaseInsensitive) != 0) return false;
    return std::any_of(kDetectorsCp932.begin(), kDetectorsCp932.end(),
                       [&](QByteArrayView name) { return detected.compare(name, Qt::CaseInsensitive) == 0; });
}

bool IsJapaneseName(QByteArrayView detected) {
    for (const QByteArray& charset : JapaneseLegacyCharsets())
        if (Names(detected, charset)) return true;
    return false;
}

// The detector's names for the multi-byte charsets of other languages and for UTF-16 and
// UTF-32: verdicts it gives only on the evidence of many characters.
bool IsOtherMultiByteName(QByteArrayView detected) {
    const QByteArray name = detected.toByteArray().toUpper();
    if (IsJapaneseName(name) || name == "UTF-8") return false;
    for (const char* prefix : {"UTF", "X-ISO-10646", "UCS", "BIG5", "GB", "HZ", "EUC-", "ISO-2022-", "UHC", "JOHAB",
                               "CP949", "CP936", "CP950"})
        if (name.startsWith(prefix)) return true;
    return false;
}

bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

bool IsKanji(char32_t c) {
    return InRange(c, 0x4E00, 0x9FFF) || InRange(c, 0x3400, 0x4DBF) || InRange(c, 0xF900, 0xFAFF) ||
           InRange(c, 0x20000, 0x3FFFF);
}

// The letters that only follow a kana: small vowels and y-sounds, and the long-vowel mark.
bool IsSmallKana(char32_t c) {
    static constexpr std::u16string_view kSmall = u"ぁぃぅぇぉゃゅょゎゕゖァィゥェォャュョヮヵヶー";
    return c <= 0xFFFF && kSmall.find(char16_t(c)) != std::u16string_view::npos;
}

enum Kind : quint8 {
    kAscii,
    kAsciiLetter,
    kOther,      // symbols and marks that say nothing either way
    kLetter,     // of scripts Japanese text does not use
    kKana,
    kSmallKana,  // IsSmallKana
    kSmallTsu,   // っ ッ: before another kana, not before a kanji
    kCommonKanji,
    kOtherKanji,
    kPunctuation,
    kWindowsOnly,
    kHalfwidthKana,
    kControl,
    kPrivateUse,
    kSurrogate,
    kKinds
};

bool IsKanaKind(quint8 kind) { return kind == kKana || kind == kSmallKana || kind == kSmallTsu; }

Kind KindOf(char32_t c) {
    if (c < 0x80) return c == 0 ? kControl : (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? kAsciiLetter : kAscii;
    if (c <= 0x9F) return kControl;
    if (InRange(c, 0xFF61, 0xFF9F)) return kHalfwidthKana;
    if (c == 0x3063 || c == 0x30C3) return kSmallTsu;
    if (IsSmallKana(c)) return kSmallKana;
    if (InRange(c, 0x3041, 0x30FF) || InRange(c, 0x31F0, 0x31FF)) return kKana;
    if (IsKanji(c)) return kOtherKanji;
    if (InRange(c, 0x3000, 0x303F) || InRange(c, 0xFF01, 0xFF60) || InRange(c, 0xFFE0, 0xFFE6)) return kPunctuation;
    if (InRange(c, 0xE000, 0xF8FF) || InRange(c, 0xF0000, 0x10FFFF)) return kPrivateUse;
    if (InRange(c, 0xD800, 0xDFFF)) return kSurrogate;
    const QChar::Category category = QChar::category(c);
    const bool letter = category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other;
    // Greek and Cyrillic are in JIS X 0208 too, full-width in Japanese text.
    return letter && !InRange(c, 0x0391, 0x03C9) && !InRange(c, 0x0401, 0x0451) ? kLetter : kOther;
}

// Every character of the two-byte sets of EUC-JP (JIS X 0208) from lead `first` to `last`,
// or of CP932 in the given ranges, decoded by the system's converter.
QString Decoded(const char* charset, std::initializer_list<std::pair<int, int>> ranges, int trailFirst, int trailLast) {
    IconvDecoder decoder(charset);
    QString all;
    for (const auto& [first, last] : ranges)
        for (int code = first; code <= last; ++code) {
            if ((code & 0xFF) < trailFirst || (code & 0xFF) > trailLast) continue;
            const char pair[2] = {char(code >> 8), char(code & 0xFF)};
            const qsizetype before = all.size();
            if (decoder.Decode(QByteArrayView(pair, 2), all).status != IconvDecoder::Status::Done) all.truncate(before);
            decoder.Finish(all);
        }
    return all;
}

// The kind of every unit of the basic plane, looked up rather than worked out: a text is
// judged whole, and the range tests' branches cost as much as decoding it. Which kanji are
// common and which characters only CP932 has are the system's converters' to say.
const std::array<quint8, 0x10000>& BmpKinds() {
    static const auto kinds = [] {
        std::array<quint8, 0x10000> table{};
        for (char32_t c = 0; c < 0x10000; ++c) table[c] = KindOf(c);
        // JIS X 0208's first level: rows 16 to 47, EUC-JP's leads B0 to CF.
        for (const QChar c : Decoded("EUC-JP", {{0xB0A1, 0xCFFE}}, 0xA1, 0xFE))
            if (table[c.unicode()] == kOtherKanji) table[c.unicode()] = kCommonKanji;
        // NEC's row 13, NEC's selection of IBM's characters and IBM's own, where they are
        // not JIS X 0208's too (≒, ∵ and the like are).
        const QString jis = Decoded("EUC-JP", {{0xA1A1, 0xF4FE}}, 0xA1, 0xFE);
        for (const QChar c : Decoded("CP932", {{0x8740, 0x879C}, {0xED40, 0xEEFC}, {0xFA40, 0xFC4B}}, 0x40, 0xFC))
            if (!jis.contains(c) && table[c.unicode()] != kPrivateUse) table[c.unicode()] = kWindowsOnly;
        return table;
    }();
    return kinds;
}

qsizetype JapaneseCount(const JapaneseEvidence& e) { return e.kana + e.commonKanji + e.punctuation + e.windowsOnly; }

struct Decoding {
    QByteArray charset;
    StrictDecode decoded;
};

// The whole of the bytes decoded strictly in `charset`, and weighed: piece by piece when
// the text is not kept.
struct Weighed {
    StrictDecode decoded;
    JapaneseEvidence evidence;
};

Weighed DecodeAndWeigh(QByteArrayView bytes, const QByteArray& charset, Keep keep) {
    Weighed result{{QString(), StrictDecode::End::Whole}, {}};
    if (keep == Keep::Text) {
        result.decoded = DecodeAsFarAsValid(bytes, charset);
        if (result.decoded.end == StrictDecode::End::Whole) result.evidence = EvidenceOf(result.decoded.text);
        return result;
    }
    StreamDecoder decoder(charset, Encoding::Locale, 0);
    QString piece;
    for (qsizetype at = 0; at < bytes.size() && !decoder.error(); at += kSample) {
        decoder.Feed(bytes.sliced(at, std::min(kSample, bytes.size() - at)), piece);
        result.evidence.Add(piece);
        piece.truncate(0);
    }
    if (!decoder.error()) decoder.Finish(piece);
    result.evidence.Add(piece);
    result.evidence.Finish();
    if (decoder.error()) result.decoded.end = StrictDecode::End::Invalid;
    return result;
}

}  // namespace

bool HasJisEscape(QByteArrayView bytes) {
    for (qsizetype at = bytes.indexOf('\x1B'); at >= 0; at = bytes.indexOf('\x1B', at + 1)) {
        const QByteArrayView rest = bytes.sliced(at);
        if (rest.startsWith("\x1B$B") || rest.startsWith("\x1B$@")) return true;
    }
    return false;
}

void JapaneseEvidence::Add(QStringView piece) {
    const std::array<quint8, 0x10000>& kinds = BmpKinds();
    std::array<qsizetype, kKinds> counts{};
    const char16_t* const units = piece.utf16();
    const qsizetype n = piece.size();
    for (qsizetype i = 0; i < n; ++i) {
        quint8 kind = kinds[units[i]];
        if (kind == kSurrogate) {
            kind = kLetter;
            if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                const char32_t c = QChar::surrogateToUcs4(units[i], units[i + 1]);
                kind = IsKanji(c) ? kOtherKanji : KindOf(c);
                ++i;
            }
        }
        ++counts[kind];
        // A half-width katakana standing alone among other characters is how a UTF-8
        // text reads in CP932 (縺ｫ縺｡); real text writes whole words in them.
        const bool halfwidth = kind == kHalfwidthKana;
        lonelyHalfwidthKana += before_ != kHalfwidthKana && last_ == kHalfwidthKana && !halfwidth;
        // Japanese writes small kana after a kana, and a small tsu before one (or before
        // the end of a word: あっ!), never before a kanji.
        oddNeighbours += kind == kSmallKana && !IsKanaKind(last_);
        oddNeighbours += last_ == kSmallTsu && (kind == kCommonKanji || kind == kOtherKanji || kind == kLetter);
        // Nor does it set one character in the middle of a Latin word, nor one of CP932's
        // own right after a Latin letter (día, read in CP932: d and one IBM kanji).
        oddNeighbours += before_ == kAsciiLetter && last_ > kAsciiLetter && kind == kAsciiLetter;
        oddNeighbours += last_ == kAsciiLetter && kind == kWindowsOnly;
        before_ = last_;
        last_ = kind;
    }
    kana += counts[kKana] + counts[kSmallKana] + counts[kSmallTsu];
    commonKanji += counts[kCommonKanji];
    otherKanji += counts[kOtherKanji];
    punctuation += counts[kPunctuation];
    windowsOnly += counts[kWindowsOnly];
    halfwidthKana += counts[kHalfwidthKana];
    controls += counts[kControl];
    privateUse += counts[kPrivateUse];
    otherLetters += counts[kLetter];
}

void JapaneseEvidence::Finish() {
    lonelyHalfwidthKana += before_ != kHalfwidthKana && last_ == kHalfwidthKana;
    before_ = last_ = kAscii;
}

JapaneseEvidence EvidenceOf(QStringView text) {
    JapaneseEvidence evidence;
    evidence.Add(text);
    evidence.Finish();
    return evidence;
}

bool ReadsAsJapanese(const JapaneseEvidence& e, QByteArrayView charset, QByteArrayView detected) {
    if (e.controls > 0 || IsOtherMultiByteName(detected)) return false;
    // Confirmed by the detector, which has seen the bytes: half-width katakana and the
    // user-defined characters of a Windows file are Japanese too.
    const bool named = Names(detected, charset);
    const qsizetype halfwidthInWords = e.halfwidthKana - e.lonelyHalfwidthKana;
    const qsizetype japanese = JapaneseCount(e) + halfwidthInWords + (named ? e.privateUse : 0);
    const qsizetype odd = e.lonelyHalfwidthKana + e.oddNeighbours + e.otherLetters + (named ? 0 : e.privateUse);
    if (japanese == 0 || 20 * odd > japanese || e.otherKanji > japanese) return false;
    // Kana, punctuation and CP932's own characters are Japanese. Kanji alone are what
    // Korean and Chinese text makes in EUC-JP, whose rows they share, and the detector
    // cannot tell them apart on a few; CP932's lead bytes are no other charset's letters,
    // and ISO-2022-JP's escapes are its own.
    if (e.kana + e.punctuation + e.windowsOnly > 0 || named) return true;
    return e.halfwidthKana == 0 &&
           (charset.compare("CP932", Qt::CaseInsensitive) == 0 || charset.compare("ISO-2022-JP", Qt::CaseInsensitive) == 0);
}

QList<QByteArray> RankLegacyReadings(const QList<LegacyReading>& readings, QByteArrayView detected) {
    QList<LegacyReading> japanese;
    for (const LegacyReading& reading : readings)
        if (ReadsAsJapanese(reading.evidence, reading.charset, detected)) japanese << reading;
    const QList<QByteArray>& order = JapaneseLegacyCharsets();
    std::stable_sort(japanese.begin(), japanese.end(), [&](const LegacyReading& a, const LegacyReading& b) {
        const bool namedA = Names(detected, a.charset);
        const bool namedB = Names(detected, b.charset);
        if (namedA != namedB) return namedA;
        const qsizetype countA = JapaneseCount(a.evidence);
        const qsizetype countB = JapaneseCount(b.evidence);
        if (countA != countB) return countA > countB;
        return order.indexOf(a.charset) < order.indexOf(b.charset);
    });
    QList<QByteArray> ranked;
    for (const LegacyReading& reading : japanese) ranked << reading.charset;
    return ranked;
}

std::optional<LegacyText> DecodeJapaneseLegacy(QByteArrayView bytes, Keep keep) {
    QList<QByteArray> candidates{"CP932", "EUC-JP"};
    if (HasJisEscape(bytes)) candidates.prepend("ISO-2022-JP");
    const QByteArray detected = DetectCharset(bytes.first(std::min(bytes.size(), kDetectorSample)));

    if (bytes.size() <= kSample) {
        QList<Decoding> decodings;
        QList<LegacyReading> readings;
        for (const QByteArray& charset : candidates) {
            StrictDecode decoded = DecodeAsFarAsValid(bytes, charset);
            if (decoded.end != StrictDecode::End::Whole) continue;
            readings << LegacyReading{charset, EvidenceOf(decoded.text)};
            decodings << Decoding{charset, std::move(decoded)};
        }
        const QList<QByteArray> ranked = RankLegacyReadings(readings, detected);
        if (ranked.isEmpty()) return std::nullopt;
        for (Decoding& decoding : decodings)
            if (decoding.charset == ranked.front())
                return LegacyText{ranked.front(), keep == Keep::Text ? std::move(decoding.decoded.text) : QString()};
        return std::nullopt;
    }

    // The sample starts where the text stops being ASCII, which in each candidate is the
    // start of a character: a long English preamble would otherwise hide what follows.
    const auto first = std::find_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0 || c == '\x1B'; });
    if (first == bytes.end()) return std::nullopt;
    const qsizetype start = first - bytes.begin();
    const QByteArrayView sample = bytes.sliced(start, std::min(kSample, bytes.size() - start));
    const bool sampleIsTheEnd = start + sample.size() == bytes.size();
    QList<LegacyReading> readings;
    for (const QByteArray& charset : candidates) {
        const StrictDecode decoded = DecodeAsFarAsValid(sample, charset);
        // The sample may well end inside a character.
        if (decoded.end == StrictDecode::End::Invalid || (sampleIsTheEnd && decoded.end != StrictDecode::End::Whole))
            continue;
        readings << LegacyReading{charset, EvidenceOf(decoded.text)};
    }
    for (const QByteArray& charset : RankLegacyReadings(readings, detected)) {
        Weighed whole = DecodeAndWeigh(bytes, charset, keep);
        if (whole.decoded.end == StrictDecode::End::Whole && ReadsAsJapanese(whole.evidence, charset, detected))
            return LegacyText{charset, std::move(whole.decoded.text)};
    }
    return std::nullopt;
}

}  // namespace charset
