#include "engine.h"

#include "scan.h"

#include <algorithm>

namespace engine {

namespace {

// Each slice is translated into a small buffer that stays in the cache and appended to
// the output, reserved once: this spares filling the whole output with zeros first.
constexpr std::size_t kSlice = 4096;

template <auto Scan>
std::u16string Translate(std::u16string_view text, std::size_t growth) {
    std::u16string out;
    out.reserve(text.size() * growth);
    char16_t buffer[2 * kSlice];
    while (!text.empty()) {
        const std::u16string_view slice = text.substr(0, kSlice);
        const detail::ScanResult r = Scan(slice, slice.size() == text.size(), buffer);
        out.append(buffer, r.written);
        text.remove_prefix(r.consumed);
    }
    return out;
}

}  // namespace

std::u16string TranslateJB(std::u16string_view text) { return Translate<detail::ScanJB>(text, 2); }

std::u16string TranslateBJ(std::u16string_view text) { return Translate<detail::ScanBJ>(text, 1); }

}  // namespace engine
