#include "command_line.h"

#include <QProcess>
#include <QtTest>

using Kind = CommandLineRequest::Kind;
Q_DECLARE_METATYPE(Kind)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void judge_data();
    void judge();
    void refused_beforeAnyDisplay_data();
    void refused_beforeAnyDisplay();
};

void CommandLineTest::judge_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("refused");
    QTest::newRow("none") << QStringList{} << Kind::Window << "";
    QTest::newRow("help wins over version") << QStringList{"--version", "-h"} << Kind::Help << "";
    QTest::newRow("version") << QStringList{"--version"} << Kind::Version << "";
    QTest::newRow("Qt's options and their values")
        << QStringList{"-platform", "offscreen", "--style=fusion", "-reverse", "-qwindowtitle", "-x"} << Kind::Window
        << "";
    QTest::newRow("Qt's option, then help") << QStringList{"-style", "fusion", "--help"} << Kind::Help << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Kind::Refused << "--bogus";
    QTest::newRow("a file") << QStringList{"file.txt"} << Kind::Refused << "file.txt";
    QTest::newRow("a file after a Qt option") << QStringList{"-reverse", "a.txt", "--help"} << Kind::Refused
                                              << "a.txt";
    QTest::newRow("a flag given a value") << QStringList{"-reverse=yes"} << Kind::Refused << "-reverse=yes";
    QTest::newRow("a lone dash") << QStringList{"-"} << Kind::Refused << "-";
}

void CommandLineTest::judge() {
    QFETCH(QStringList, arguments);
    QFETCH(Kind, kind);
    QFETCH(QString, refused);
    std::vector<std::string> bytes;
    for (const QString& argument : arguments) bytes.push_back(argument.toStdString());
    const CommandLineRequest request = JudgeCommandLine(std::vector<std::string_view>(bytes.begin(), bytes.end()));
    QCOMPARE(request.kind, kind);
    QCOMPARE(QString::fromStdString(request.refused), refused);
}

void CommandLineTest::refused_beforeAnyDisplay_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown option") << "--bogus" << "mazeko: unknown option '--bogus'\n";
    QTest::newRow("a file") << "file.txt"
                            << "mazeko: 'file.txt': the window takes no file; open it from the File menu\n";
}

// No display at all: the answer comes before the window's application object, as for --help.
void CommandLineTest::refused_beforeAnyDisplay() {
    QFETCH(QString, argument);
    QFETCH(QString, message);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(MAZEKO, {argument});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             message + "Try 'mazeko --help' for more information.\n");
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
