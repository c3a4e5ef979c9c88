#pragma once

#include "utf8_scan.h"

#include <span>
#include <string_view>

// The ways the UTF-8 scans can run: the scalar scan, which is the reference, and vector
// kernels for the CPU features that have one. Every kernel gives the scalar scan's
// results byte for byte, errors and hold-back included.
namespace engine::detail {

struct Utf8Kernel {
    std::string_view name;  // "scalar", "avx512vbmi2", ...
    Utf8ScanResult (*forward)(std::string_view bytes, bool atEnd, char* out) noexcept;
    Utf8ScanResult (*reverse)(std::string_view bytes, bool atEnd, char* out) noexcept;
};

// Every kernel this CPU can run, the scalar reference first, the fastest last.
std::span<const Utf8Kernel> AvailableUtf8Kernels();

// The kernel named `name` among the available ones, or nullptr.
const Utf8Kernel* FindUtf8Kernel(std::string_view name);

// The kernel in use, resolved once: the one MAZEKO_SCAN names if this CPU has it, else the
// fastest available.
const Utf8Kernel& ActiveUtf8Kernel();

}  // namespace engine::detail
