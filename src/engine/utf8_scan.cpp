/*
 * Both scalar UTF-8 scans run one shared template, whose flag picks the direction.
 */
#include "utf8_scan.h"

#include "utf8_scan_steps.h"

#include "utf/code_points.h"

namespace engine {

namespace detail {

Utf8ScanResult ScanJBUtf8(std::string_view bytes, bool atEnd, char* out) noexcept {
    // Each call starts from a fresh State, so nothing pending carries over between calls.
    return ScanFrom<true>(bytes, atEnd, out, State{});
}

Utf8ScanResult ScanBJUtf8(std::string_view bytes, bool atEnd, char* out) noexcept {
    return ScanFrom<false>(bytes, atEnd, out, State{});
}

}  // namespace detail

}  // namespace engine
