// The baseline of bench_window_start: the least a Qt program with a text area does before
// its window shows. It loads Qt's own translation as any translated Qt program must, so
// that under a Japanese locale both programs pay for it, and its window has the main
// window's design size, so that both draw as many pixels.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTranslator>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslation);
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit);
    window.resize(764, 421);
    window.show();
    return app.exec();
}
