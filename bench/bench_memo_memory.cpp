// The memory a text area takes for a text, against the window's estimate of it: each text
// goes into a fresh area in a child process, and the growth of its peak resident memory
// is compared with EstimateAreaBytes. The estimate must stay above, and not far above.
#include "bench_support.h"
#include "memo_text.h"
#include "memory_budget.h"
#include "line_breaks.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <sys/wait.h>
#include <unistd.h>

namespace {

void Measure(QApplication& app, const char* name, const QString& text) {
    const pid_t pid = fork();
    if (pid != 0) {
        waitpid(pid, nullptr, 0);
        return;
    }
    QPlainTextEdit area;
    area.resize(764, 169);
    area.show();
    app.processEvents();
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");  // peak := now
    reset.close();
    const qint64 before = bench::StatusKilobytes("VmHWM:");
    WriteMemoText(area, text);
    app.processEvents();
    const double peak = double(bench::StatusKilobytes("VmHWM:") - before) * 1024;
    const TextShape shape = ShapeOf(text);
    const double estimate = double(EstimateAreaBytes(shape));
    std::printf("%-18s %9lld units %8lld lines  peak +%7.1f MB (%5.1f B/unit)  estimate %7.1f MB (%.2f x)\n", name,
                static_cast<long long>(shape.units), static_cast<long long>(shape.lines), peak / 1e6,
                peak / double(shape.units), estimate / 1e6, estimate / peak);
    std::fflush(stdout);
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString corpus = ToCrLf(QString::fromUtf8(bench::ReadCorpus(argc, argv)));
    QString oneLine = corpus;
    oneLine.remove(u'\r');
    oneLine.remove(u'\n');
    Measure(app, "corpus", corpus);
    Measure(app, "one line (7 M)", oneLine.left(7000000));
    Measure(app, "lines of one kana", QStringLiteral("あ\r\n").repeated(2000000));
    Measure(app, "empty lines", QStringLiteral("\r\n").repeated(3000000));
    return 0;
}
