#pragma once

// The scans that read combining marks, on UTF-16 and on UTF-8: the reference for text in
// which a mark follows a kana. A kana and the marks after it are one syllable (が written
// か U+3099 is が), so the insertion goes after the marks, and a b-row kana written after
// them is dropped. The fast scans take text without such marks, and hand a text that has
// one over to these whole. Internal, and in an unnamed namespace for the same reason as
// utf8_scan_steps.h.

#include "combining_marks.h"
#include "kana_table.h"

#include "utf/code_points.h"

#include <cstddef>
#include <cstdint>

namespace engine::detail {

namespace {

struct MarkScanResult {
    std::size_t consumed;
    std::size_t written;
    bool invalid;
};

// A character and the marks after it.
struct Syllable {
    std::size_t start = 0;             // where its character is in the input
    std::size_t outStart = 0;          // and in the output
    unsigned head = kana::kBlockSize;  // the character's kana index, as its voicing mark composes it
    bool canPairBefore = false;        // reverse: the syllable before may drop a b-row kana
    unsigned marks = 0;
    bool voicing = true;  // a voicing mark may still compose with the character
    bool plain = true;    // no marks but one that composed
};

inline unsigned KanaIndex(char32_t c) noexcept { return c < 0x10000 ? kana::Index(char16_t(c)) : kana::kBlockSize; }

// Whether kana index `k` is U+3099 or U+309A, which sit next to each other in the block.
constexpr bool IsVoicingMark(unsigned k) noexcept { return k - kana::Index(char16_t(marks::kVoiced)) < 2; }

// For the fast scans, UTF-16 and UTF-8 alike: whether a unit (or a character of the BMP)
// may be a combining mark or the first half of one (a superset), `k` its index in the kana
// tables.
inline bool MayBeMark(char16_t unit, unsigned k) noexcept {
    return unsigned(IsVoicingMark(k)) | unsigned(marks::MayBeMarkOutsideKana(unit));
}

// Composes as Unicode's canonical composition does: the first voicing mark composes with
// the character unless a mark of another class comes between them.
inline void AddMark(Syllable& s, char32_t mark) noexcept {
    ++s.marks;
    if (s.voicing) {
        if (mark == marks::kVoiced || mark == marks::kSemiVoiced) {
            s.voicing = false;
            const unsigned composed = (mark == marks::kVoiced ? kana::kWithVoiced : kana::kWithSemiVoiced)[s.head];
            if (composed != s.head) {
                s.head = composed;
                return;
            }
        } else if (!marks::KeepsVoicingOpen(mark)) {
            s.voicing = false;
        }
    }
    s.plain = false;
}

struct Utf16Units {
    using Unit = char16_t;
    // Length of the character at p; 0 when it may go on past the text (a first surrogate at
    // its end). Unpaired surrogates are characters of their own, as in the other scans.
    static int Decode(const char16_t* p, std::size_t available, bool atEnd, char32_t& c) noexcept {
        const char16_t u = p[0];
        if (utf::IsHighSurrogate(u)) {
            if (available == 1 && !atEnd) return 0;
            if (available > 1 && utf::IsLowSurrogate(p[1])) {
                c = utf::FromSurrogates(u, p[1]);
                return 2;
            }
        }
        c = u;
        return 1;
    }
    static void Insert(char16_t* out, std::size_t& o, unsigned k) noexcept {
        if (kana::kInsertion[k] != 0) out[o++] = kana::kInsertion[k];
    }
};

struct Utf8Units {
    using Unit = char;
    // -1 for an invalid sequence, and for one cut off at the end of the input.
    static int Decode(const char* p, std::size_t available, bool atEnd, char32_t& c) noexcept {
        const int length = utf::DecodeUtf8(reinterpret_cast<const unsigned char*>(p), available, c);
        return length == 0 && atEnd ? -1 : length;
    }
    static void Insert(char* out, std::size_t& o, unsigned k) noexcept {
        const std::uint32_t insertion = kana::kInsertionUtf8[k];
        for (int b = 0; b < 3; ++b) out[o + std::size_t(b)] = char((insertion >> (8 * b)) & 0xFF);
        o += 3 * (insertion != 0);
    }
};

// Copies the text from `i` a character at a time, gathering the marks after a kana into
// `s` and calling startSyllable(c) at every other character, to end `s` and begin the next.
// False at a sequence that is not valid; true at the end, or at a character that may go on
// past it.
template <class Units, class StartSyllable>
bool CopySyllables(const typename Units::Unit* in, std::size_t n, bool atEnd, typename Units::Unit* out,
                   std::size_t& i, std::size_t& o, Syllable& s, StartSyllable&& startSyllable) noexcept {
    while (i < n) {
        char32_t c;
        const int length = Units::Decode(in + i, n - i, atEnd, c);
        if (length <= 0) return length == 0;
        if (marks::IsMark(c) && s.marks < marks::kMaxMarks)
            AddMark(s, c);
        else
            startSyllable(c);
        for (int u = 0; u < length; ++u) out[o++] = in[i++];
    }
    return true;
}

// Forward: `out` holds 2 * n units. Unless `atEnd`, a last syllable that takes an insertion
// waits for what follows, whole: more marks, or a small kana that cancels it.
template <class Units>
MarkScanResult MarkScanJB(const typename Units::Unit* in, std::size_t n, bool atEnd,
                          typename Units::Unit* out) noexcept {
    std::size_t i = 0, o = 0;
    Syllable s;  // marks at the very start belong to no kana
    const bool invalid = !CopySyllables<Units>(in, n, atEnd, out, i, o, s, [&](char32_t c) {
        const unsigned k = KanaIndex(c);
        if (!kana::kIsSmall[k]) Units::Insert(out, o, s.head);
        s = Syllable{i, o, k};
    });
    if (atEnd || invalid) {
        Units::Insert(out, o, s.head);
        return {i, o, invalid};
    }
    if (kana::kInsertion[s.head] != 0) return {s.start, s.outStart, false};
    return {i, o, false};
}

// Reverse: `out` holds n units. A b-row kana is dropped when it is a syllable of its own
// (no mark but the voicing mark of a decomposed ば) after one that can pair with it. Unless
// `atEnd`, the last syllable waits when what follows can still change it: a b-row kana that
// a mark would keep, or a は that a voicing mark would make one, waits with the kana it
// pairs with; a kana that could pair with a b-row kana after it waits alone.
template <class Units>
MarkScanResult MarkScanBJ(const typename Units::Unit* in, std::size_t n, bool atEnd,
                          typename Units::Unit* out) noexcept {
    std::size_t i = 0, o = 0;
    Syllable s, before;
    // Ends the syllable s; whether the next can have a b-row kana dropped after it.
    const auto end = [&]() {
        const bool dropped = s.canPairBefore & kana::kIsBrow[s.head] & s.plain;
        if (dropped) o = s.outStart;
        return kana::kKeepsBrow[s.head] & !dropped;
    };
    const bool invalid = !CopySyllables<Units>(in, n, atEnd, out, i, o, s, [&](char32_t c) {
        const bool canPair = end();
        before = s;
        s = Syllable{i, o, KanaIndex(c), canPair};
    });
    if (atEnd || invalid) {
        end();
        return {i, o, invalid};
    }
    if (s.canPairBefore && s.plain &&
        (kana::kIsBrow[s.head] || (s.voicing && kana::kIsBrow[kana::kWithVoiced[s.head]])))
        return {before.start, before.outStart, false};
    if (kana::kKeepsBrow[s.head]) return {s.start, s.outStart, false};
    return {i, o, false};
}

}  // namespace

}  // namespace engine::detail
