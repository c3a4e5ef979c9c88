#include "scan_kernels.h"

#include "utf8_scan_avx2.h"
#include "utf8_scan_avx512.h"

#include <cstdlib>
#include <vector>

namespace engine::detail {

namespace {

// A vector kernel joins the list only where it beats the scalar scan on the benchmark's
// texts (bench/README.md): an AVX2 kernel that copied the stretches outside the kana block
// in 32-byte blocks was faster on pure ASCII only, and 8-30 % slower on Japanese.
std::vector<Utf8Kernel> Detect() {
    std::vector<Utf8Kernel> kernels{{"scalar", ScanJBUtf8, ScanBJUtf8}};
#if defined(MAZEKO_X86_KERNELS)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt"))
        kernels.push_back({"avx2", ScanJBUtf8Avx2, ScanBJUtf8Avx2});
    if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt"))
        kernels.push_back({"avx512vbmi2", ScanJBUtf8Avx512, ScanBJUtf8Avx512});
#endif
    return kernels;
}

}  // namespace

std::span<const Utf8Kernel> AvailableUtf8Kernels() {
    static const std::vector<Utf8Kernel> kernels = Detect();
    return kernels;
}

const Utf8Kernel* FindUtf8Kernel(std::string_view name) {
    for (const Utf8Kernel& kernel : AvailableUtf8Kernels())
        if (kernel.name == name) return &kernel;
    return nullptr;
}

const Utf8Kernel& ActiveUtf8Kernel() {
    static const Utf8Kernel& active = [] () -> const Utf8Kernel& {
        const char* forced = std::getenv("MAZEKO_SCAN");
        if (forced && *forced)
            if (const Utf8Kernel* kernel = FindUtf8Kernel(forced)) return *kernel;
        return AvailableUtf8Kernels().back();
    }();
    return active;
}

}  // namespace engine::detail
