#include "engine/engine.h"

#include "engine/scan_kernels.h"

#include <algorithm>

namespace engine {

namespace {

// Each slice is translated into a small buffer that stays in the cache and appended to
// the output, reserved once: this spares filling the whole output with zeros first.
constexpr std::size_t kSlice = 4096;

std::u16string Translate(std::u16string_view text, std::size_t growth,
                         ScanResult (*scan)(std::u16string_view, bool, char16_t*) noexcept) {
    std::u16string out;
    out.reserve(text.size() * growth);
    char16_t buffer[2 * kSlice];
    while (!text.empty()) {
        const std::u16string_view slice = text.substr(0, kSlice);
        const ScanResult r = scan(slice, slice.size() == text.size(), buffer);
        out.append(buffer, r.written);
        text.remove_prefix(r.consumed);
    }
    return out;
}

}  // namespace

std::u16string TranslateJB(std::u16string_view text) {
    return Translate(text, 2, ActiveScanKernel().forward16);
}

std::u16string TranslateBJ(std::u16string_view text) {
    return Translate(text, 1, ActiveScanKernel().reverse16);
}

}  // namespace engine
