#include "ruby.h"

#include "morpheme_reading.h"
#include "run_cut.h"
#include "utf/code_points.h"

namespace reading {

namespace {

bool IsBar(char16_t u) { return u == u'｜' || u == u'|'; }
bool IsMark(char16_t u) { return IsBar(u) || u == u'《' || u == u'》'; }

bool IsKana(char16_t u) {
    return (u >= u'ぁ' && u <= u'ゖ') || (u >= u'ゝ' && u <= u'ゞ') || (u >= u'ァ' && u <= u'ヺ') ||
           (u >= u'ー' && u <= u'ヾ') || u == u'・';
}

// A base or a reading: nothing a long line is cut after, and no mark.
bool Plain(std::u16string_view text, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (IsMark(text[i]) || EndsAPhrase(text, i)) return false;
    return to > from && to - from <= kLongestRuby;
}

// Where the run of kanji ends that ends at `end` (ヶ and ヵ between kanji are of it, as in
// 関ヶ原), not before `limit`.
std::size_t KanjiRunStart(std::u16string_view text, std::size_t limit, std::size_t end) {
    std::size_t start = end;
    while (start > limit) {
        std::size_t at = start - 1;
        if (utf::IsLowSurrogate(text[at]) && at > limit && utf::IsHighSurrogate(text[at - 1])) --at;
        const char32_t c = utf::CodePointAt(text, at);
        const bool small = (c == U'ヶ' || c == U'ヵ') && start < end;
        if (!IsKanji(c) && !small) break;
        start = at;
    }
    while (start < end && !IsKanji(utf::CodePointAt(text, start))) ++start;  // not from a ヶ
    return start;
}

}  // namespace

std::vector<Ruby> FindRubies(std::u16string_view text) {
    std::vector<Ruby> rubies;
    std::size_t after = 0;  // the end of the last ruby found
    for (std::size_t open = text.find(u'《'); open != std::u16string_view::npos; open = text.find(u'《', open + 1)) {
        if (open < after) continue;
        const std::size_t close = text.find(u'》', open + 1);
        if (close == std::u16string_view::npos) break;
        if (!Plain(text, open + 1, close)) continue;
        const std::u16string_view reading = text.substr(open + 1, close - open - 1);
        Ruby ruby{0, 0, open, close + 1, reading};
        // The nearest bar before it, with nothing but a plain base between.
        std::size_t bar = open;
        while (bar > after && !IsMark(text[bar - 1])) --bar;
        if (bar > after && IsBar(text[bar - 1]) && Plain(text, bar, open)) {
            ruby.start = bar - 1;
            ruby.baseStart = bar;
        } else {
            ruby.baseStart = ruby.start = KanjiRunStart(text, after, open);
            bool kana = true;
            for (const char16_t u : reading) kana = kana && IsKana(u);
            if (ruby.baseStart == open || open - ruby.baseStart > kLongestRuby || !kana) continue;
        }
        rubies.push_back(ruby);
        after = ruby.end;
        open = close;
    }
    return rubies;
}

}  // namespace reading
