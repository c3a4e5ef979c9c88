#pragma once

#include "block_trace.h"
#include "utf8_scan.h"

// The UTF-8 scans with AVX2 and BMI2 (x86-64): the scalar scans' results, byte for byte,
// for CPUs that have them; see scan_kernels.h.
namespace engine::detail {

// `trace`, for tests: see BlockTrace.
Utf8ScanResult ScanJBUtf8Avx2(std::string_view bytes, bool atEnd, char* out, BlockTrace* trace = nullptr) noexcept;
Utf8ScanResult ScanBJUtf8Avx2(std::string_view bytes, bool atEnd, char* out, BlockTrace* trace = nullptr) noexcept;

}  // namespace engine::detail
