// Forward and reverse translation against memcpy of the same text and against the ten
// literal pattern passes.
#include "bench_support.h"
#include "engine/engine.h"
#include "regex_oracle.h"

#include <cstring>
#include <memory>
#include <string>

// Times the forward and reverse translation of one corpus and prints each as milliseconds,
// nanoseconds per unit and a multiple of a plain copy. The corpus is kept twice, as a QString for
// the regex passes and as a UTF-16 string for the engine. One forward translation is made before
// timing starts, because the reverse run needs its output as input.
int main(int argc, char** argv) {
    bench::KeepMemoryWarm();
    const QString corpus = QString::fromUtf8(bench::ReadCorpus(argc, argv));
    const std::u16string text(reinterpret_cast<const char16_t*>(corpus.utf16()), std::size_t(corpus.size()));
    const std::u16string forward = engine::TranslateJB(text);
    const std::size_t bytes = text.size() * sizeof(char16_t);
    std::printf("text: %zu UTF-16 units (%.1f MB)\n", text.size(), bytes / 1e6);

    auto buffer = std::make_unique<char16_t[]>(text.size());
    std::memset(buffer.get(), 0, bytes);
    // Every timed lambda feeds a result into this volatile, so the compiler cannot drop the work
    // as unused.
    volatile std::size_t sink = 0;
    const double copy = bench::Fastest(20, [&] {
        std::memcpy(buffer.get(), text.data(), bytes);
        sink = sink + buffer[text.size() / 2];
    });
    const double jb = bench::Fastest(10, [&] { sink = sink + engine::TranslateJB(text).size(); });
    const double bj = bench::Fastest(10, [&] { sink = sink + engine::TranslateBJ(forward).size(); });
    // A single timed run, after the warm-up run that Fastest makes.
    const double regex = bench::Fastest(1, [&] { sink = sink + oracle::TranslateJB(corpus).size(); });

    const auto row = [&](const char* name, double seconds) {
        std::printf("%-28s %9.2f ms %8.2f ns/unit %8.1f x memcpy\n", name, seconds * 1e3, seconds * 1e9 / text.size(),
                    seconds / copy);
    };
    row("memcpy", copy);
    row("TranslateJB", jb);
    row("TranslateBJ (forward output)", bj);
    row("regex passes (forward)", regex);
    std::printf("regex passes / TranslateJB: %.0f x\n", regex / jb);
    return 0;
}
