#pragma once

#include "block_trace.h"
#include "utf16_scan.h"

// The UTF-16 scans with AVX-512 BW and VBMI2 (x86-64): the scalar scans' results, unit for
// unit, for CPUs that have them; see scan_kernels.h.
namespace engine::detail {

// `trace`, for tests: see BlockTrace.
ScanResult ScanJBAvx512(std::u16string_view text, bool atEnd, char16_t* out, BlockTrace* trace = nullptr) noexcept;
ScanResult ScanBJAvx512(std::u16string_view text, bool atEnd, char16_t* out, BlockTrace* trace = nullptr) noexcept;

}  // namespace engine::detail
