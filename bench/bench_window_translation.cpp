// Whether a translation in the window grows in step with the text: the forward button's
// whole handler against setPlainText of its result alone, on texts of several sizes made
// from the corpus, and the handler's steps one by one.
//
//   bench_window_translation [CORPUS] [MB ...]     (default 5 50)
//
// Offscreen; each figure is the fastest of RUNS runs (default 5), each run ending with the
// events that follow it (the repaint). The lower area is emptied before every run, outside
// the time, as it is when the user first translates.
#include "bench_support.h"
#include "fonts.h"
#include "line_breaks.h"
#include "main_window.h"
#include "memo_edit.h"
#include "memo_text.h"
#include "memory_budget.h"

#include "engine/engine.h"
#include "utf/code_points.h"

#include <QApplication>
#include <QPushButton>

#include <sys/resource.h>
#include <vector>

using utf::View;

namespace {

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The corpus repeated to `bytes` bytes of UTF-8, cut at a line's end.
QByteArray TextOfSize(const QByteArray& corpus, qsizetype bytes) {
    QByteArray text;
    text.reserve(bytes + corpus.size());
    while (text.size() < bytes) text += corpus;
    const qsizetype end = text.lastIndexOf('\n', bytes - 1);
    text.truncate(end > 0 ? end + 1 : bytes);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    TForm1 form;
    form.show();
    app.processEvents();

    const QByteArray corpus = bench::ReadCorpus(argc, argv);
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {5, 50};
    const int runs = qEnvironmentVariableIsSet("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 5;

    auto emptyOut = [&] {
        form.Memo_Out->setPlainText(QString());
        app.processEvents();
    };
    // Fastest of `runs` in ms, the lower area emptied before each run and the events after
    // it; `faults` gets the page faults of the fastest run.
    auto time = [&](auto&& work, long* faults = nullptr) {
        double best = 1e300;
        for (int i = 0; i < runs; ++i) {
            emptyOut();
            const long faultsBefore = MinorFaults();
            const auto start = std::chrono::steady_clock::now();
            work();
            app.processEvents();
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (took < best && faults) *faults = MinorFaults() - faultsBefore;
            best = std::min(best, took);
        }
        return best * 1e3;
    };

    std::printf("%5s %9s %9s | %9s %9s %6s | %7s %7s %7s %7s | %7s | %s\n", "MB", "units in", "units out",
                "setPlain", "handler", "ratio", "read", "engine", "check", "write", "again",
                "page faults (MB) setPlain, handler");
    for (int mb : sizes) {
        const QString input = ToCrLf(QString::fromUtf8(TextOfSize(corpus, qsizetype(mb) * 1000000)));
        form.Memo_Out->setPlainText(QString());
        WriteMemoText(*form.Memo_In, input);
        const std::u16string translated = engine::TranslateJB(View(input));
        const QString result = QString::fromUtf16(translated.data(), qsizetype(translated.size()));

        // The two that make the ratio, alternating run by run.
        double setPlain = 1e300, handler = 1e300;
        long setPlainFaults = 0, handlerFaults = 0;
        for (int i = 0; i < runs; ++i) {
            long faults = 0;
            if (const double t = time([&] { form.Memo_Out->setPlainText(result); }, &faults); t < setPlain) {
                setPlain = t;
                setPlainFaults = faults;
            }
            if (const double t = time([&] { form.Button_JB->click(); }, &faults); t < handler) {
                handler = t;
                handlerFaults = faults;
            }
        }
        if (ReadMemoText(*form.Memo_Out) != result) {
            std::fprintf(stderr, "the handler's result differs\n");
            return 1;
        }
        // The handler's steps, each alone: reading the input area, the engine, the check
        // that the area can hold the result, and writing it into the empty area.
        QString readBack;
        const double read = time([&] { readBack = ReadMemoText(*form.Memo_In); });
        std::u16string engineOut;
        const double engineMs = time([&] { engineOut = engine::TranslateJB(View(readBack)); });
        const double check = time([&] { EnsureAreasCanHold({result}); });
        const double write = time([&] { WriteMemoText(*form.Memo_Out, result); });
        // A second press: the area already holds the result and is left as it is.
        double again = 1e300;
        for (int i = 0; i < runs; ++i) {
            form.Button_JB->click();
            const auto start = std::chrono::steady_clock::now();
            form.Button_JB->click();
            again = std::min(again, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1e3);
        }

        std::printf("%5d %9lld %9lld | %7.0f ms %6.0f ms %5.2f x | %7.0f %7.0f %7.0f %7.0f | %7.0f | %.0f, %.0f\n", mb,
                    static_cast<long long>(input.size()), static_cast<long long>(result.size()), setPlain, handler,
                    handler / setPlain, read, engineMs, check, write, again, setPlainFaults * 4096 / 1e6,
                    handlerFaults * 4096 / 1e6);
        std::fflush(stdout);
    }
    return 0;
}
