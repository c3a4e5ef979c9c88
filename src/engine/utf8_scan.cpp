#include "utf8_scan.h"

#include "utf8_scan_steps.h"

#include "utf/code_points.h"

namespace engine {

std::size_t ValidUtf8Prefix(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp;
        const int length = utf::DecodeUtf8(p + i, bytes.size() - i, cp);
        if (length <= 0) break;
        i += std::size_t(length);
    }
    return i;
}

namespace detail {

Utf8ScanResult ScanJBUtf8(std::string_view bytes, bool atEnd, char* out) noexcept {
    return ScanFrom<true>(bytes, atEnd, out, State{});
}

Utf8ScanResult ScanBJUtf8(std::string_view bytes, bool atEnd, char* out) noexcept {
    return ScanFrom<false>(bytes, atEnd, out, State{});
}

}  // namespace detail

}  // namespace engine
