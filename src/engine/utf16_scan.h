#pragma once

#include "engine/scan_kernels.h"

#include <string_view>

// The translations as scans over one piece of a text, shared by the whole-text functions
// and the chunked translator, so the rules live in one place.
namespace engine::detail {

// Forward scan. `out` must hold 2 * text.size() units. When `atEnd` is false the text
// continues after `text`, and its last unit is left unconsumed when it is a kana that
// takes an insertion: whether it gets one depends on the unit that follows.
ScanResult ScanJB(std::u16string_view text, bool atEnd, char16_t* out) noexcept;

// Reverse scan. `out` must hold text.size() units. When `atEnd` is false the last unit is
// left unconsumed when it is a kept kana: a b-row kana after it would be dropped.
ScanResult ScanBJ(std::u16string_view text, bool atEnd, char16_t* out) noexcept;

}  // namespace engine::detail
