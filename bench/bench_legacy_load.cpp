// Opening a file in a Japanese legacy charset (CP932, EUC-JP, ISO-2022-JP) against opening
// the same text in UTF-8, under a UTF-8 locale: the load code alone (read, decide, decode,
// CR LF) and the window's whole open (into Memo_In), each in a process of its own so that
// its peak resident memory is its own: the peak of the first run, the fastest of a few.
//
//   bench_legacy_load [--load-only] [MB] [corpus]
//
// The corpus repeated to MB megabytes of UTF-8 (20); --load-only leaves out the window,
// whose open of a large text takes long.
#include "bench_support.h"
#include "fonts.h"
#include "main_window.h"
#include "memo_edit.h"
#include "text_file_load.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

// The bytes in `to`, leaving out each character it cannot hold, so that every file holds
// the same text.
QByteArray Convert(const QByteArray& bytes, const char* from, const char* to) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) std::exit(1);
    QByteArray out(bytes.size() * 2 + 64, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    std::size_t inLeft = std::size_t(bytes.size());
    char* o = out.data();
    std::size_t oLeft = std::size_t(out.size());
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &o, &oLeft) != std::size_t(-1)) break;
        if (errno != EILSEQ) std::exit(1);
        // Skip the UTF-8 character the target lacks.
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
    iconv(cd, nullptr, nullptr, &o, &oLeft);
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(oLeft));
    return out;
}

void ResetPeak() {
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");  // peak := now
}

struct Figures {
    double seconds = 0;
    double peakBytes = 0;
};

// In this process, which measures nothing else: the peak of the first run, then the
// fastest of `runs`.
template <typename Work>
Figures Measure(int runs, Work&& work) {
    Figures figures;
    ResetPeak();
    const qint64 before = bench::StatusKilobytes("VmHWM:");
    work();
    figures.peakBytes = double(bench::StatusKilobytes("VmHWM:") - before) * 1024;
    figures.seconds = bench::Fastest(runs, work);
    return figures;
}

// A fresh process for each measure, so that its peak is its own (and no Qt thread is lost
// to a fork).
Figures InChild(const char* self, const char* mode, const QString& path) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), {QStringLiteral("--measure"), QString::fromLatin1(mode), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) std::exit(1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    return {out.value(0).toDouble(), out.value(1).toDouble()};
}

int MeasureHere(int argc, char** argv) {
    const QByteArray mode = argv[2];
    const QString path = QString::fromLocal8Bit(argv[3]);
    Figures figures;
    if (mode == "load") {
        figures = Measure(3, [&] {
            const auto loaded = LoadTextFile(path, "UTF-8");
            (void)loaded;
        });
    } else {
        QApplication app(argc, argv);
        RegisterFontSubstitutes();
        TForm1 form;
        form.show();
        app.processEvents();
        // The text replaces the area's (emptied first, or an equal text would change nothing).
        figures = Measure(2, [&] {
            form.Memo_In->setPlainText(QString());
            form.LoadIntoMemoIn(path);
            app.processEvents();
        });
    }
    std::printf("%.6f %.0f\n", figures.seconds, figures.peakBytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::KeepMemoryWarm();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) return MeasureHere(argc, argv);
    const char* const self = argv[0];
    const bool loadOnly = argc > 1 && std::strcmp(argv[1], "--load-only") == 0;
    if (loadOnly) {
        --argc;
        ++argv;
    }
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 20;
    char* corpusArgs[] = {const_cast<char*>(self), argc > 2 ? argv[2] : nullptr};
    const QByteArray corpus = bench::ReadCorpus(argc > 2 ? 2 : 1, corpusArgs);
    QByteArray text;
    while (text.size() < qsizetype(megabytes * 1e6)) text += corpus;
    text.truncate(qsizetype(megabytes * 1e6));
    while (!text.isEmpty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.chop(1);
    if (!text.isEmpty() && static_cast<unsigned char>(text.back()) >= 0xC0) text.chop(1);
    // What all three Japanese charsets hold.
    const QByteArray common = Convert(Convert(Convert(Convert(text, "UTF-8", "EUC-JP"), "EUC-JP", "UTF-8"), "UTF-8", "CP932"),
                                      "CP932", "UTF-8");

    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8", common},
        {"CP932", Convert(common, "UTF-8", "CP932")},
        {"EUC-JP", Convert(common, "UTF-8", "EUC-JP")},
        {"ISO-2022-JP", Convert(common, "UTF-8", "ISO-2022-JP")},
    };
    std::printf("text: %.1f MB of UTF-8, %lld characters kept in every charset\n", common.size() / 1e6,
                static_cast<long long>(QString::fromUtf8(common).size()));
    Figures base{};
    Figures baseOpen{};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(c.bytes) != c.bytes.size()) return 1;
        file.close();
        const Figures load = InChild(self, "load", path);
        // The whole open, as the File menu does it.
        const Figures open = loadOnly ? Figures{1, 1} : InChild(self, "open", path);
        if (base.seconds == 0) {
            base = load;
            baseOpen = open;
        }
        std::printf("%-12s %6.1f MB  load code %7.1f ms (%.2f x)  peak +%6.1f MB (%.2f x)", c.name, c.bytes.size() / 1e6,
                    load.seconds * 1e3, load.seconds / base.seconds, load.peakBytes / 1e6, load.peakBytes / base.peakBytes);
        if (!loadOnly)
            std::printf("   open %7.1f ms (%.2f x)  peak +%6.1f MB (%.2f x)", open.seconds * 1e3, open.seconds / baseOpen.seconds,
                        open.peakBytes / 1e6, open.peakBytes / baseOpen.peakBytes);
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
