// The baseline of bench_window_start: the least a Qt program with a text area does before
// its window shows. It loads Qt's own translation as any translated Qt program must, so
// that under a Japanese locale both programs pay for it, and its window has the main
// window's design size, so that both draw as many pixels.
//
// With --cjk-fonts it also draws Japanese in the fonts that stand for the design's (the
// window's font for two menu titles, the text area's own), which the window cannot do
// without: it tells the cost of those fonts from the rest of the window's start.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslation);
    QMainWindow window;
    auto* area = new QPlainTextEdit;
    window.setCentralWidget(area);
    window.resize(764, 421);
    if (app.arguments().contains(QStringLiteral("--cjk-fonts"))) {
        QFont sans(QStringLiteral("Noto Sans CJK JP"));
        sans.setPixelSize(13);
        window.setFont(sans);
        QFont mono(QStringLiteral("Noto Sans Mono CJK JP"));
        mono.setPixelSize(13);
        area->setFont(mono);
        window.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
        window.menuBar()->addMenu(QStringLiteral("バージョン情報(&V)"));
    }
    window.show();
    return app.exec();
}
