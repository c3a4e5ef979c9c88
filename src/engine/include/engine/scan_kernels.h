#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The ways the translations can run, on UTF-8 and on UTF-16: the scalar scans, which are
// the reference, and vector kernels for the CPU features that have one. Every kernel gives
// the scalar scans' results unit for unit, errors and hold-back included, so a caller may
// take any of them.
namespace engine {

// What a UTF-16 scan did.
struct ScanResult {
    std::size_t consumed;  // input units translated
    std::size_t written;   // output units produced
};

// What a UTF-8 scan did.
struct Utf8ScanResult {
    std::size_t consumed;  // input bytes translated
    std::size_t written;   // output bytes produced
    bool invalid;          // stopped before a byte sequence that is not valid UTF-8
};

// One scan path. Each scan translates one piece of a text. Unless `atEnd`, the text goes
// on after the piece, and the piece's end is left unconsumed when what follows can still
// change its translation (a kana and its marks, a b-row kana with the kana before it; a
// cut-off UTF-8 sequence); the caller hands it in again with what follows.
struct ScanKernel {
    std::string_view name;  // "scalar", "avx2", "avx512vbmi2"
    // Japanese to モニョ語 and back on UTF-8. `out` must hold 2 * bytes.size() + 4 bytes. On
    // invalid UTF-8 the scan stops there, `consumed` at the invalid sequence, having written
    // the valid text before it as it would at the end of the input.
    Utf8ScanResult (*forward)(std::string_view bytes, bool atEnd, char* out) noexcept;
    Utf8ScanResult (*reverse)(std::string_view bytes, bool atEnd, char* out) noexcept;
    // The same on UTF-16. `out` must hold 2 * text.size() units forward, text.size()
    // reverse; unpaired surrogates are characters of their own.
    ScanResult (*forward16)(std::u16string_view text, bool atEnd, char16_t* out) noexcept;
    ScanResult (*reverse16)(std::u16string_view text, bool atEnd, char16_t* out) noexcept;
};

// Every kernel this CPU can run, the scalar reference first, the fastest last.
std::span<const ScanKernel> AvailableScanKernels();

// The kernel named `name` among the available ones, or nullptr.
const ScanKernel* FindScanKernel(std::string_view name);

// The kernel the translations use: the one the environment variable MAZEKO_SCAN names if
// this CPU has it, else the fastest available.
const ScanKernel& ActiveScanKernel();

}  // namespace engine
