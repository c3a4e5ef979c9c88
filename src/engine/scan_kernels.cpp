/*
 * Builds the list of scan kernels this CPU can run and settles on one for the process. Detection
 * runs once, on the first request for the list; lookup by name and the default choice both read
 * that same list. The chosen entry is then cached as a reference into it, so the list must not
 * change after it is built.
 */
#include "engine/scan_kernels.h"

#include "kernel_trace.h"
#include "utf16_scan.h"
#include "utf16_scan_avx2.h"
#include "utf16_scan_avx512.h"
#include "utf8_scan.h"
#include "utf8_scan_avx2.h"
#include "utf8_scan_avx512.h"

#include <cstdlib>
#include <vector>

namespace engine {

namespace {

using namespace detail;

// A vector kernel's scan as the kernel table takes it, without a trace.
template <Utf8ScanResult (*Scan)(std::string_view, bool, char*, BlockTrace*) noexcept>
Utf8ScanResult Untraced(std::string_view text, bool atEnd, char* out) noexcept {
    return Scan(text, atEnd, out, nullptr);
}
template <ScanResult (*Scan)(std::u16string_view, bool, char16_t*, BlockTrace*) noexcept>
ScanResult Untraced(std::u16string_view text, bool atEnd, char16_t* out) noexcept {
    return Scan(text, atEnd, out, nullptr);
}

// A vector kernel joins the list only where it beats the scalar scan on the benchmark's
// texts (bench/README.md); the list is ordered from slowest to fastest.
std::vector<ScanKernel> Detect() {
    // The scalar entry goes in unconditionally, so the list is never empty and back() in Active()
    // has an element to return.
    std::vector<ScanKernel> kernels{{"scalar", ScanJBUtf8, ScanBJUtf8, ScanJB, ScanBJ}};
#if defined(MAZEKO_X86_KERNELS)
    __builtin_cpu_init();
    // Each feature is tested by itself, since a CPU may report one without another, and running an
    // unsupported instruction would end the process.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
        __builtin_cpu_supports("popcnt"))
        kernels.push_back({"avx2", Untraced<ScanJBUtf8Avx2>, Untraced<ScanBJUtf8Avx2>, Untraced<ScanJBAvx2>,
                           Untraced<ScanBJAvx2>});
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
        __builtin_cpu_supports("popcnt"))
        kernels.push_back({"avx512vbmi2", Untraced<ScanJBUtf8Avx512>, Untraced<ScanBJUtf8Avx512>,
                           Untraced<ScanJBAvx512>, Untraced<ScanBJAvx512>});
#endif
    return kernels;
}

// Chosen once, from MAZEKO_SCAN, at the first use.
const ScanKernel& Active() {
    static const ScanKernel& active = []() -> const ScanKernel& {
        const char* forced = std::getenv("MAZEKO_SCAN");
        // An empty value counts as unset, and a name not in the list falls through to the last,
        // fastest kernel.
        if (forced && *forced)
            if (const ScanKernel* kernel = FindScanKernel(forced)) return *kernel;
        return AvailableScanKernels().back();
    }();
    return active;
}

}  // namespace

// Lists the vector kernels by build target alone, without asking the CPU; a caller must first
// check that FindScanKernel knows the name.
std::span<const detail::TracedKernel> detail::TracedKernels() {
#if defined(MAZEKO_X86_KERNELS)
    static const TracedKernel kernels[] = {
        {"avx2", ScanJBUtf8Avx2, ScanBJUtf8Avx2, ScanJBAvx2, ScanBJAvx2},
        {"avx512vbmi2", ScanJBUtf8Avx512, ScanBJUtf8Avx512, ScanJBAvx512, ScanBJAvx512},
    };
    return kernels;
#else
    return {};
#endif
}

std::span<const ScanKernel> AvailableScanKernels() {
    static const std::vector<ScanKernel> kernels = Detect();
    return kernels;
}

const ScanKernel* FindScanKernel(std::string_view name) {
    for (const ScanKernel& kernel : AvailableScanKernels())
        if (kernel.name == name) return &kernel;
    return nullptr;
}

const ScanKernel& ActiveScanKernel() { return Active(); }

}  // namespace engine
