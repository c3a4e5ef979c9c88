#pragma once

#include "engine/scan_kernels.h"

#include <string_view>

// The translations straight on UTF-8, for text that is UTF-8 on both sides: the same rules
// and tables as the UTF-16 scans, without decoding and encoding every character.
namespace engine::detail {

// `out` must hold 2 * bytes.size() + 4 bytes. Unless `atEnd`, the last code point is left
// unconsumed when what follows can still change its translation (as in the UTF-16 scans),
// and so is an incomplete sequence at the end. On invalid UTF-8 the scan stops there with
// `consumed` at the invalid sequence, having written the valid text before it as it would
// at the end of the input.
Utf8ScanResult ScanJBUtf8(std::string_view bytes, bool atEnd, char* out) noexcept;
Utf8ScanResult ScanBJUtf8(std::string_view bytes, bool atEnd, char* out) noexcept;

}  // namespace engine::detail
