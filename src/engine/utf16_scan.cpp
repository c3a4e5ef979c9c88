/*
 * Runs the scalar UTF-16 scans from the text's start, through the same step functions that finish
 * the vector kernels' scans.
 */
#include "utf16_scan.h"

#include "utf16_scan_steps.h"

namespace engine::detail {

ScanResult ScanJB(std::u16string_view text, bool atEnd, char16_t* out) noexcept {
    return ScanJBFrom(text, atEnd, out, 0, 0, 0);
}

ScanResult ScanBJ(std::u16string_view text, bool atEnd, char16_t* out) noexcept {
    return ScanBJFrom(text, atEnd, out, 0, 0, false, false);
}

}  // namespace engine::detail
