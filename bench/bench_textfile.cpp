// Loading a text file into the input area against setPlainText of the same text alone,
// and saving against writing the same bytes with a plain QFile.
#include "bench_support.h"
#include "fonts.h"
#include "main_window.h"
#include "memo_edit.h"
#include "memo_text.h"
#include "text_file_load.h"
#include "text_file_save.h"

#include <QApplication>
#include <QTemporaryDir>

#include <unistd.h>

// Writes the corpus to a temporary file, loads it back once as the reference text, then times
// loading, replacing and saving, each against a bare Qt call on the same text. The timings run one
// after another on the same form and output path, so each lambda first puts the area or file into
// the state it needs. The report comes last, as its ratios need the finished timings.
int main(int argc, char** argv) {
    bench::KeepMemoryWarm();
    // Must be set before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutes();
    TForm1 form;
    form.show();

    QTemporaryDir dir;
    const QString input = dir.filePath("in.txt");
    const QByteArray corpus = bench::ReadCorpus(argc, argv);
    {
        // The enclosing block destroys the QFile, which flushes and closes it, before LoadTextFile
        // reads the same path.
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly) || file.write(corpus) != corpus.size()) return 1;
    }
    const QString text = LoadTextFile(input, "UTF-8").text;
    std::printf("file: %.1f MB, text: %lld UTF-16 units\n", corpus.size() / 1e6, static_cast<long long>(text.size()));

    constexpr int kRuns = 5;
    // The clearing is timed here and in the load below, so their ratio compares like with like.
    const double setText = bench::Fastest(kRuns, [&] {
        form.Memo_In->setPlainText(QString());
        form.Memo_In->setPlainText(text);
    });
    const double load = bench::Fastest(kRuns, [&] {
        form.Memo_In->setPlainText(QString());
        form.LoadIntoMemoIn(input);
    });
    const double clear = bench::Fastest(kRuns, [&] {
        form.Memo_In->setPlainText(text);
        form.Memo_In->setPlainText(QString());
    }) - setText;
    // A replacement as the window makes it: one undoable edit over the area's whole text.
    const double replace = bench::Fastest(kRuns, [&] {
        // Puts a short text back before each run, so that there is always something to replace and
        // the previous run's result is gone.
        form.Memo_In->setPlainText(QStringLiteral("typed"));
        WriteMemoText(*form.Memo_In, text);
    });
    const double replaceBySetText = bench::Fastest(kRuns, [&] {
        form.Memo_In->setPlainText(QStringLiteral("typed"));
        form.Memo_In->setPlainText(text);
    });
    const double decodeOnly = bench::Fastest(kRuns, [&] { LoadTextFile(input, "UTF-8"); });

    const QString output = dir.filePath("out.txt");
    // Built once outside the timed lambdas, so the plain writes carry no encoding cost.
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    const double plainWrite = bench::Fastest(kRuns, [&] {
        QFile file(output);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) std::exit(1);
    });
    // QSaveFile flushes the data to disk (fdatasync) before it replaces the old file; so does this one.
    const double plainSyncedWrite = bench::Fastest(kRuns, [&] {
        QFile file(output);
        // flush() hands QFile's own buffer to the kernel; without it fdatasync could miss bytes
        // still held in the process.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
            std::exit(1);
        ::fdatasync(file.handle());
    });
    const double save = bench::Fastest(kRuns, [&] { SaveTextFile(output, text, charset::SaveFormatFor("UTF-8")); });
    const double encode = bench::Fastest(kRuns, [&] { charset::EncodeForSave(text, charset::SaveFormatFor("UTF-8")); });

    std::printf("setPlainText alone            %8.1f ms\n", setText * 1e3);
    std::printf("load into the area, end to end %7.1f ms  (%.2f x setPlainText)\n", load * 1e3, load / setText);
    std::printf("  of which read+decode+CR LF  %8.1f ms\n", decodeOnly * 1e3);
    std::printf("  (clearing the area, in both %8.1f ms)\n", clear * 1e3);
    std::printf("replace, setPlainText         %8.1f ms\n", replaceBySetText * 1e3);
    std::printf("replace, undoable (window)    %8.1f ms  (%.2f x setPlainText)\n", replace * 1e3, replace / replaceBySetText);
    std::printf("plain QFile write             %8.1f ms\n", plainWrite * 1e3);
    std::printf("plain QFile write + fdatasync %8.1f ms\n", plainSyncedWrite * 1e3);
    // Speed is the inverse of time, so the baseline is divided by the save: 20 ms plain against 40
    // ms saving prints 50%.
    std::printf("save (encode + atomic write)  %8.1f ms  (%.0f%% of the plain write's speed, %.0f%% of the synced one's)\n",
                save * 1e3, 100 * plainWrite / save, 100 * plainSyncedWrite / save);
    std::printf("  of which encoding           %8.1f ms\n", encode * 1e3);
    return 0;
}
