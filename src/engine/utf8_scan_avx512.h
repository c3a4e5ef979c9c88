#pragma once

#include "block_trace.h"
#include "utf8_scan.h"

// The UTF-8 scans with AVX-512 VBMI2 (x86-64): the scalar scans' results, byte for byte,
// for CPUs that have it; see scan_kernels.h.
namespace engine::detail {

// `trace`, for tests: see BlockTrace.
Utf8ScanResult ScanJBUtf8Avx512(std::string_view bytes, bool atEnd, char* out, BlockTrace* trace = nullptr) noexcept;
Utf8ScanResult ScanBJUtf8Avx512(std::string_view bytes, bool atEnd, char* out, BlockTrace* trace = nullptr) noexcept;

}  // namespace engine::detail
