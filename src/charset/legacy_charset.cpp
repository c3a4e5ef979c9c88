#include "charset/legacy_charset.h"

#include "charset/charset_detector.h"
#include "charset/decode.h"

#include <algorithm>
#include <array>

namespace charset {

namespace {

// A text up to this size is decoded whole in every candidate; a larger one is judged on a
// sample this long and decoded whole in the best candidate only.
constexpr qsizetype kSample = 64 * 1024;

constexpr std::array<QByteArrayView, 3> kDetectorsCp932{"SHIFT_JIS", "CP932", "WINDOWS-31J"};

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

// A single-byte charset, or UTF-8 for bytes that are not valid UTF-8: what the detector
// falls back on for a few bytes it cannot place (it names UTF-8 for CP932's ﾃｽﾄ).
bool IsFallbackName(QByteArrayView detected) {
    return !detected.isEmpty() && detected.compare("ASCII", Qt::CaseInsensitive) != 0 && !IsJapaneseName(detected) &&
           !IsOtherMultiByteName(detected);
}

bool InRange(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

bool IsKana(char32_t c) { return InRange(c, 0x3041, 0x30FF) || InRange(c, 0x31F0, 0x31FF); }

bool IsKanji(char32_t c) {
    return InRange(c, 0x4E00, 0x9FFF) || InRange(c, 0x3400, 0x4DBF) || InRange(c, 0xF900, 0xFAFF) ||
           InRange(c, 0x20000, 0x3FFFF);
}

bool IsHalfwidthKana(char32_t c) { return InRange(c, 0xFF61, 0xFF9F); }

// What the Japanese charsets hold besides kana and kanji: punctuation, full-width forms,
// circled numbers, arrows, box drawing and shapes, units.
bool IsJapaneseSymbol(char32_t c) {
    return InRange(c, 0x3000, 0x303F) || InRange(c, 0xFF01, 0xFF60) || InRange(c, 0xFFE0, 0xFFE6) ||
           InRange(c, 0x2010, 0x203B) || InRange(c, 0x2190, 0x21FF) || InRange(c, 0x2460, 0x24FF) ||
           InRange(c, 0x2500, 0x257F) || InRange(c, 0x25A0, 0x25FF) || InRange(c, 0x3200, 0x33FF);
}

bool IsControl(char32_t c) { return c == 0 || InRange(c, 0x80, 0x9F); }

bool IsPrivateUse(char32_t c) { return InRange(c, 0xE000, 0xF8FF) || InRange(c, 0xF0000, 0x10FFFF); }

enum Kind : quint8 { kOther, kKana, kKanji, kSymbol, kHalfwidthKana, kControl, kPrivateUse, kSurrogate, kKinds };

quint8 KindOf(char32_t c) {
    if (IsHalfwidthKana(c)) return kHalfwidthKana;
    if (IsKana(c)) return kKana;
    if (IsKanji(c)) return kKanji;
    if (IsJapaneseSymbol(c)) return kSymbol;
    if (IsControl(c)) return kControl;
    if (IsPrivateUse(c)) return kPrivateUse;
    if (InRange(c, 0xD800, 0xDFFF)) return kSurrogate;
    return kOther;
}

// The kind of every unit of the basic plane, looked up rather than worked out: a text is
// judged whole, and the range tests' branches cost as much as decoding it.
const std::array<quint8, 0x10000>& BmpKinds() {
    static const auto kinds = [] {
        std::array<quint8, 0x10000> table{};
        for (char32_t c = 0; c < 0x10000; ++c) table[c] = KindOf(c);
        return table;
    }();
    return kinds;
}

qsizetype JapaneseCount(const JapaneseTraits& traits) { return traits.kana + traits.kanji + traits.symbols; }

struct Decoding {
    QByteArray charset;
    StrictDecode decoded;
};

}  // namespace

QList<QByteArray> JapaneseLegacyCharsets() { return {"CP932", "EUC-JP", "ISO-2022-JP"}; }

bool HasJisEscape(QByteArrayView bytes) {
    for (qsizetype at = bytes.indexOf('\x1B'); at >= 0; at = bytes.indexOf('\x1B', at + 1)) {
        const QByteArrayView rest = bytes.sliced(at);
        if (rest.startsWith("\x1B$B") || rest.startsWith("\x1B$@")) return true;
    }
    return false;
}

JapaneseTraits TraitsOf(QStringView text) {
    const std::array<quint8, 0x10000>& kinds = BmpKinds();
    std::array<qsizetype, kKinds> counts{};
    // A half-width katakana standing alone among other characters is how a UTF-8 text reads
    // in CP932 (縺ｫ縺｡); real text writes whole words in them.
    qsizetype lonely = 0;
    bool beforeLast = false;  // whether the character before the last was half-width katakana
    bool last = false;
    const char16_t* const units = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        quint8 kind = kinds[units[i]];
        if (kind == kSurrogate) {
            kind = kOther;
            if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                kind = KindOf(QChar::surrogateToUcs4(units[i], units[i + 1]));
                ++i;
            }
        }
        ++counts[kind];
        const bool halfwidth = kind == kHalfwidthKana;
        lonely += !beforeLast && last && !halfwidth;
        beforeLast = last;
        last = halfwidth;
    }
    lonely += !beforeLast && last;
    JapaneseTraits traits;
    traits.kana = counts[kKana];
    traits.kanji = counts[kKanji];
    traits.symbols = counts[kSymbol];
    traits.halfwidthKana = counts[kHalfwidthKana];
    traits.lonelyHalfwidthKana = lonely;
    traits.controls = counts[kControl];
    traits.privateUse = counts[kPrivateUse];
    return traits;
}

bool ReadsAsJapanese(const JapaneseTraits& traits, QByteArrayView charset, QByteArrayView detected) {
    if (traits.controls > 0 || IsOtherMultiByteName(detected)) return false;
    const qsizetype japanese = JapaneseCount(traits);
    if (traits.lonelyHalfwidthKana > 0 && japanese > 0) return false;
    // Confirmed by the detector, which has seen the bytes: half-width katakana and the
    // user-defined characters of a Windows file are Japanese too.
    if (Names(detected, charset)) return japanese + traits.halfwidthKana > 0;
    if (traits.privateUse > 0) return false;
    if (traits.kana > 0) return true;
    if (IsFallbackName(detected)) return false;
    return japanese > 0 && traits.halfwidthKana == 0;
}

QList<QByteArray> RankLegacyReadings(const QList<LegacyReading>& readings, QByteArrayView detected) {
    QList<LegacyReading> japanese;
    for (const LegacyReading& reading : readings)
        if (ReadsAsJapanese(reading.traits, reading.charset, detected)) japanese << reading;
    const QList<QByteArray> order = JapaneseLegacyCharsets();
    std::stable_sort(japanese.begin(), japanese.end(), [&](const LegacyReading& a, const LegacyReading& b) {
        const bool namedA = Names(detected, a.charset);
        const bool namedB = Names(detected, b.charset);
        if (namedA != namedB) return namedA;
        const qsizetype countA = JapaneseCount(a.traits);
        const qsizetype countB = JapaneseCount(b.traits);
        if (countA != countB) return countA > countB;
        return order.indexOf(a.charset) < order.indexOf(b.charset);
    });
    QList<QByteArray> ranked;
    for (const LegacyReading& reading : japanese) ranked << reading.charset;
    return ranked;
}

std::optional<LegacyText> DecodeJapaneseLegacy(QByteArrayView bytes) {
    QList<QByteArray> candidates{"CP932", "EUC-JP"};
    if (HasJisEscape(bytes)) candidates.prepend("ISO-2022-JP");
    const QByteArray detected = DetectCharset(bytes.first(std::min(bytes.size(), kDetectorSample)));

    if (bytes.size() <= kSample) {
        QList<Decoding> decodings;
        QList<LegacyReading> readings;
        for (const QByteArray& charset : candidates) {
            StrictDecode decoded = DecodeAsFarAsValid(bytes, charset);
            if (decoded.end != StrictDecode::End::Whole) continue;
            readings << LegacyReading{charset, TraitsOf(decoded.text)};
            decodings << Decoding{charset, std::move(decoded)};
        }
        const QList<QByteArray> ranked = RankLegacyReadings(readings, detected);
        if (ranked.isEmpty()) return std::nullopt;
        for (Decoding& decoding : decodings)
            if (decoding.charset == ranked.front()) return LegacyText{ranked.front(), std::move(decoding.decoded.text)};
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
        readings << LegacyReading{charset, TraitsOf(decoded.text)};
    }
    for (const QByteArray& charset : RankLegacyReadings(readings, detected)) {
        StrictDecode decoded = DecodeAsFarAsValid(bytes, charset);
        if (decoded.end == StrictDecode::End::Whole && ReadsAsJapanese(TraitsOf(decoded.text), charset, detected))
            return LegacyText{charset, std::move(decoded.text)};
    }
    return std::nullopt;
}

std::optional<QByteArray> JapaneseLegacyCharsetOf(QByteArrayView bytes) {
    if (std::optional<LegacyText> legacy = DecodeJapaneseLegacy(bytes)) return legacy->charset;
    return std::nullopt;
}

}  // namespace charset
