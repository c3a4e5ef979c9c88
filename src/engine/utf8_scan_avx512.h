#pragma once

#include "utf8_scan.h"

// The forward UTF-8 scan with AVX-512 VBMI2 (x86-64): the scalar scan's results, byte for
// byte, for CPUs that have it; see scan_kernels.h.
namespace engine::detail {

Utf8ScanResult ScanJBUtf8Avx512(std::string_view bytes, bool atEnd, char* out) noexcept;

}  // namespace engine::detail
