#include "reading/spoken_text.h"

#include "reading/word_reader.h"

#include "morpheme_reading.h"

#include <array>
#include <cstddef>

namespace reading {

namespace {

constexpr std::u16string_view kDigitNames[] = {u"ぜろ", u"いち", u"に", u"さん", u"よん",
                                               u"ご",   u"ろく", u"なな", u"はち", u"きゅう"};
constexpr char16_t kKanjiDigits[] = u"〇一二三四五六七八九";

int DigitAt(std::u16string_view text, std::size_t i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'０' && c <= u'９') return c - u'０';
    return -1;
}

bool IsComma(char16_t c) { return c == u',' || c == u'，'; }
bool IsPoint(char16_t c) { return c == u'.' || c == u'．'; }

// The digits of a run that starts at `from`, commas between thousands dropped; `end` is
// where the run stops. Commas count only where every group after the first has three
// digits, as in 1,234,567: elsewhere a comma ends the run.
std::u16string RunDigits(std::u16string_view text, std::size_t from, std::size_t& end) {
    std::u16string digits;
    std::size_t i = from;
    while (i < text.size() && DigitAt(text, i) >= 0) digits += char16_t(u'0' + DigitAt(text, i++));
    end = i;
    if (digits.size() > 3) return digits;
    while (i < text.size() && IsComma(text[i])) {
        std::size_t j = i + 1;
        std::u16string group;
        while (j < text.size() && DigitAt(text, j) >= 0 && group.size() < 4) group += char16_t(u'0' + DigitAt(text, j++));
        if (group.size() != 3) break;
        digits += group;
        end = i = j;
    }
    return digits;
}

// Positional kanji numerals for an amount of at most 16 digits without a leading zero:
// 2026 → 二千二十六, 10000 → 一万, 1000 → 千.
std::u16string AsKanjiNumber(std::u16string_view digits) {
    if (digits == u"0") return u"ゼロ";
    static constexpr std::array<std::u16string_view, 4> kGroupUnits{u"", u"万", u"億", u"兆"};
    static constexpr std::array<char16_t, 4> kPlaceUnits{0, u'十', u'百', u'千'};
    std::u16string out;
    const std::size_t groups = (digits.size() + 3) / 4;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t groupEnd = digits.size() - (groups - 1 - g) * 4;
        const std::size_t groupStart = groupEnd >= 4 ? groupEnd - 4 : 0;
        bool any = false;
        for (std::size_t i = groupStart; i < groupEnd; ++i) {
            const int d = digits[i] - u'0';
            if (d == 0) continue;
            const std::size_t place = groupEnd - 1 - i;
            // 千 and 百 and 十 alone, 一 only in the ones' place or before 千 of 万 and above
            // (一千万 is said いっせんまん, but 千円 and 百円 without it).
            const bool one = d == 1 && place > 0 && !(place == 3 && g + 1 < groups);
            if (!one) out += kKanjiDigits[d];
            if (place > 0) out += kPlaceUnits[place];
            any = true;
        }
        if (any) out += kGroupUnits[groups - 1 - g];
    }
    return out;
}

void AppendDigitByDigit(std::u16string_view digits, std::u16string& out) {
    for (char16_t d : digits) out += kDigitNames[d - u'0'];
}

bool IsHiragana(char32_t c) { return c >= 0x3041 && c <= 0x3096; }
bool IsKatakana(char32_t c) { return c >= 0x30A1 && c <= 0x30FA; }

// The kana with and without its voicing mark; 0 where it has none of that pair.
char16_t Voiced(char16_t kana) {
    const bool katakana = IsKatakana(kana);
    const char16_t h = katakana ? char16_t(kana - 0x60) : kana;
    char16_t voiced = 0;
    if (h >= u'か' && h <= u'ぢ') voiced = (h - u'か') % 2 == 0 ? char16_t(h + 1) : h;
    else if (h >= u'つ' && h <= u'ど') voiced = (h - u'つ') % 2 == 0 ? char16_t(h + 1) : h;
    else if (h >= u'は' && h <= u'ぽ') voiced = char16_t(h - (h - u'は') % 3 + 1);
    else if (h == u'う' || h == u'ゔ') voiced = u'ゔ';
    if (!voiced) return 0;
    return katakana ? char16_t(voiced + 0x60) : voiced;
}

char16_t Unvoiced(char16_t kana) {
    const bool katakana = IsKatakana(kana);
    const char16_t h = katakana ? char16_t(kana - 0x60) : kana;
    char16_t plain = h;
    if (h >= u'か' && h <= u'ぢ') plain = char16_t(h - (h - u'か') % 2);
    else if (h >= u'つ' && h <= u'ど') plain = char16_t(h - (h - u'つ') % 2);
    else if (h >= u'は' && h <= u'ぽ') plain = char16_t(h - (h - u'は') % 3);
    else if (h == u'ゔ') plain = u'う';
    return katakana ? char16_t(plain + 0x60) : plain;
}

}  // namespace

std::u16string NumbersAsSaid(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (DigitAt(text, i) < 0) {
            out += text[i++];
            continue;
        }
        std::size_t end = i;
        const std::u16string digits = RunDigits(text, i, end);
        const bool amount = digits.size() <= 16 && (digits.size() == 1 || digits[0] != u'0');
        if (amount)
            out += AsKanjiNumber(digits);
        else
            AppendDigitByDigit(digits, out);
        i = end;
        // A decimal point and the digits after it: 3.14 is said さんてんいちよん.
        if (i + 1 < text.size() && IsPoint(text[i]) && DigitAt(text, i + 1) >= 0) {
            out += u'点';
            ++i;
            std::u16string fraction;
            while (i < text.size() && DigitAt(text, i) >= 0) fraction += char16_t(u'0' + DigitAt(text, i++));
            AppendDigitByDigit(fraction, out);
        }
    }
    return out;
}

std::u16string IterationMarksAsSaid(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        const bool voiced = c == u'ゞ' || c == u'ヾ';
        if (!voiced && c != u'ゝ' && c != u'ヽ') {
            out += c;
            continue;
        }
        if (out.empty()) continue;
        const char16_t before = out.back();
        if (!IsHiragana(before) && !IsKatakana(before)) continue;
        const char16_t repeated = voiced ? Voiced(before) : Unvoiced(before);
        out += repeated ? repeated : before;
    }
    return out;
}

bool NeedsReading(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (DigitAt(text, i) >= 0) return true;
    return ContainsKanji(text);
}

std::u16string SpokenText(std::u16string_view text, WordReader* reader) {
    std::u16string said = NumbersAsSaid(text);
    if (reader && NeedsReading(text)) said = reader->Read(said);
    return IterationMarksAsSaid(said);
}

}  // namespace reading
