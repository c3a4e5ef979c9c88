#pragma once

#include "utf8_scan.h"

// The reverse UTF-8 scan with AVX2 and BMI2 (x86-64): the scalar scan's results, byte for
// byte, for CPUs that have them; see scan_kernels.h.
namespace engine::detail {

Utf8ScanResult ScanBJUtf8Avx2(std::string_view bytes, bool atEnd, char* out) noexcept;

}  // namespace engine::detail
