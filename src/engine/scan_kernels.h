#pragma once

#include "scan.h"
#include "utf8_scan.h"

#include <span>
#include <string_view>

// The ways the scans can run, on UTF-8 and on UTF-16: the scalar scans, which are the
// reference, and vector kernels for the CPU features that have one. Every kernel gives the
// scalar scans' results unit for unit, errors and hold-back included.
namespace engine::detail {

struct ScanKernel {
    std::string_view name;  // "scalar", "avx512vbmi2", ...
    Utf8ScanResult (*forward)(std::string_view bytes, bool atEnd, char* out) noexcept;
    Utf8ScanResult (*reverse)(std::string_view bytes, bool atEnd, char* out) noexcept;
    ScanResult (*forward16)(std::u16string_view text, bool atEnd, char16_t* out) noexcept;
    ScanResult (*reverse16)(std::u16string_view text, bool atEnd, char16_t* out) noexcept;
};

// Every kernel this CPU can run, the scalar reference first, the fastest last.
std::span<const ScanKernel> AvailableScanKernels();

// The kernel named `name` among the available ones, or nullptr.
const ScanKernel* FindScanKernel(std::string_view name);

// The kernel in use, resolved once: the one MAZEKO_SCAN names if this CPU has it, else the
// fastest available.
const ScanKernel& ActiveScanKernel();

}  // namespace engine::detail
