#pragma once

#include "block_trace.h"

#include "engine/scan_kernels.h"

#include <span>
#include <string_view>

// The vector kernels' scans with their block trace, for the tests that check that a text
// stays on a kernel's blocks.
namespace engine::detail {

struct TracedKernel {
    std::string_view name;  // as in ScanKernel
    Utf8ScanResult (*forward)(std::string_view, bool, char*, BlockTrace*) noexcept;
    Utf8ScanResult (*reverse)(std::string_view, bool, char*, BlockTrace*) noexcept;
    ScanResult (*forward16)(std::u16string_view, bool, char16_t*, BlockTrace*) noexcept;
    ScanResult (*reverse16)(std::u16string_view, bool, char16_t*, BlockTrace*) noexcept;
};

// Every vector kernel built in, whether or not this CPU can run it (FindScanKernel says).
std::span<const TracedKernel> TracedKernels();

}  // namespace engine::detail
