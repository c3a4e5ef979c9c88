#pragma once

#include "utf16_scan.h"

// The UTF-16 scans with AVX2 and BMI2 (x86-64): the scalar scans' results, unit for unit,
// for CPUs that have them; see scan_kernels.h.
namespace engine::detail {

ScanResult ScanJBAvx2(std::u16string_view text, bool atEnd, char16_t* out) noexcept;
ScanResult ScanBJAvx2(std::u16string_view text, bool atEnd, char16_t* out) noexcept;

}  // namespace engine::detail
