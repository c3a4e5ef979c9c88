// Each UTF-8 scan path this CPU has, in memory, against memcpy of the same bytes: the
// scans' own speed, without reading or writing. The text (the corpus, or the files named
// on the command line) is scanned in pieces of 512 KiB, as the filter's threads take it;
// every path's output is checked against the scalar scan's.
#include "bench_support.h"

#include "engine/scan_kernels.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using engine::Utf8ScanResult;
using Scan = Utf8ScanResult (*)(std::string_view, bool, char*) noexcept;

std::size_t ScanAll(Scan scan, std::string_view text, char* out) {
    constexpr std::size_t kPiece = 512 * 1024;
    std::size_t i = 0, o = 0;
    while (i < text.size()) {
        const std::string_view piece = text.substr(i, kPiece);
        const Utf8ScanResult r = scan(piece, i + piece.size() == text.size(), out + o);
        if (r.invalid || r.consumed == 0) {
            std::fprintf(stderr, "the text is not valid UTF-8 at byte %zu\n", i + r.consumed);
            std::exit(1);
        }
        i += r.consumed;
        o += r.written;
    }
    return o;
}

void Measure(const char* label, const std::string& text) {
    std::vector<char> out(2 * text.size() + 4);
    const double copy = bench::Fastest(10, [&] { std::memcpy(out.data(), text.data(), text.size()); });
    const auto kernels = engine::AvailableScanKernels();
    const std::string forward(out.data(), ScanAll(kernels.front().forward, text, out.data()));
    const std::string reverse(out.data(), ScanAll(kernels.front().reverse, forward, out.data()));
    std::printf("%s: %.0f MB, memcpy %.1f ms\n", label, text.size() / 1e6, copy * 1e3);
    for (const auto& kernel : kernels) {
        std::size_t written = 0;
        const double f = bench::Fastest(5, [&] { written = ScanAll(kernel.forward, text, out.data()); });
        const bool forwardAgrees = std::string_view(out.data(), written) == forward;
        const double r = bench::Fastest(5, [&] { written = ScanAll(kernel.reverse, forward, out.data()); });
        const bool reverseAgrees = std::string_view(out.data(), written) == reverse;
        std::printf("  %-12.*s forward %6.1f ms (%4.1f x memcpy)%s   reverse %6.1f ms (%4.1f x memcpy of its input)%s\n",
                    int(kernel.name.size()), kernel.name.data(), f * 1e3, f / copy, forwardAgrees ? "" : " DIFFERS",
                    r * 1e3, r / copy * double(text.size()) / double(forward.size()), reverseAgrees ? "" : " DIFFERS");
    }
}

}  // namespace

int main(int argc, char** argv) {
    bench::KeepMemoryWarm();
    if (argc <= 2) {
        const QByteArray corpus = bench::ReadCorpus(argc, argv);
        Measure(argc > 1 ? argv[1] : "corpus", corpus.toStdString());
        return 0;
    }
    for (int k = 1; k < argc; ++k) {
        char* one[] = {argv[0], argv[k]};
        Measure(argv[k], bench::ReadCorpus(2, one).toStdString());
    }
}
