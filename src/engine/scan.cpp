#include "scan.h"

#include "kana_table.h"

#include <cstring>

namespace engine::detail {

namespace {

using kana::Index;
using kana::kBlockSize;

// Characters outside the kana block never take part in a rule; in ordinary text they come
// in runs (ASCII, kanji, line breaks), which are copied in one piece.
std::size_t RunOutsideBlock(const char16_t* in, std::size_t i, std::size_t end) noexcept {
    while (i < end && Index(in[i]) == kBlockSize) ++i;
    return i;
}

}  // namespace

ScanResult ScanJB(std::u16string_view text, bool atEnd, char16_t* out) noexcept {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    if (n == 0) return {0, 0};
    const std::size_t last = n - 1;
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < last) {
        const char16_t c = in[i];
        const unsigned k = Index(c);
        if (k == kBlockSize) {
            const std::size_t runEnd = RunOutsideBlock(in, i + 1, last);
            std::memcpy(out + o, in + i, (runEnd - i) * sizeof(char16_t));
            o += runEnd - i;
            i = runEnd;
            continue;
        }
        // Written unconditionally and kept only when due, to spare a branch per kana.
        const char16_t brow = kana::kInsertion[k];
        out[o] = c;
        out[o + 1] = brow;
        o += 1 + ((brow != 0) & !kana::kIsSmall[Index(in[i + 1])]);
        ++i;
    }
    if (atEnd) {
        const char16_t c = in[last];
        out[o++] = c;
        if (const char16_t brow = kana::kInsertion[Index(c)]) out[o++] = brow;
        i = n;
    }
    return {i, o};
}

ScanResult ScanBJ(std::u16string_view text, bool atEnd, char16_t* out) noexcept {
    const char16_t* in = text.data();
    const std::size_t n = text.size();
    if (n == 0) return {0, 0};
    const std::size_t last = n - 1;
    std::size_t i = 0;
    std::size_t o = 0;
    while (i < last) {
        const char16_t c = in[i];
        const unsigned k = Index(c);
        if (k == kBlockSize) {
            const std::size_t runEnd = RunOutsideBlock(in, i + 1, last);
            std::memcpy(out + o, in + i, (runEnd - i) * sizeof(char16_t));
            o += runEnd - i;
            i = runEnd;
            continue;
        }
        out[o++] = c;
        i += 1 + (kana::kKeepsBrow[k] & kana::kIsBrow[Index(in[i + 1])]);
    }
    if (atEnd && i == last) {
        out[o++] = in[last];
        i = n;
    }
    return {i, o};
}

}  // namespace engine::detail
