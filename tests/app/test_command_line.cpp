/*
 * Checks how the program judges its arguments, by calling JudgeCommandLine and DisplayToOpen in
 * the test process and by running the built program as a child. Qt Test calls a function ending in
 * _data first to fill a table, then runs its partner once per row, where QFETCH reads the columns
 * by name. The child tests take the display variables out of the environment, so the result does
 * not depend on the session the tests run in. The suite's own main creates no GUI application, so
 * it needs no display either.
 */
#include "command_line.h"

#include <QProcess>
#include <QtTest>

using Kind = CommandLineRequest::Kind;
// Makes Kind usable as a column type: Qt Test stores and fetches column values by their meta-type.
Q_DECLARE_METATYPE(Kind)

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void judge_data();
    void judge();
    void refused_beforeAnyDisplay_data();
    void refused_beforeAnyDisplay();
    void displayToOpen_data();
    void displayToOpen();
    void noDisplay_oneLineAndStatus1_data();
    void noDisplay_oneLineAndStatus1();
    void noDisplay_platformOffscreenStillStarts();
};

namespace {

// The environment of a child with no display at all, as over ssh without -X.
QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a value such as offscreen, inherited from the test run, would let
    // the child start without a display.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    return environment;
}

}  // namespace

void CommandLineTest::judge_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("refused");
    QTest::newRow("none") << QStringList{} << Kind::Window << "";
    // --version comes first here, so the row fails if the first match simply wins.
    QTest::newRow("help wins over version") << QStringList{"--version", "-h"} << Kind::Help << "";
    QTest::newRow("version") << QStringList{"--version"} << Kind::Version << "";
    // -qwindowtitle takes the next argument as its value, so "-x" is a title here and not an
    // unknown option.
    QTest::newRow("Qt's options and their values")
        << QStringList{"-platform", "offscreen", "--style=fusion", "-reverse", "-qwindowtitle", "-x"} << Kind::Window
        << "";
    QTest::newRow("Qt's option, then help") << QStringList{"-style", "fusion", "--help"} << Kind::Help << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << Kind::Refused << "--bogus";
    QTest::newRow("a file") << QStringList{"file.txt"} << Kind::Refused << "file.txt";
    // -reverse takes no value, so a.txt is judged on its own. It is refused although --help
    // follows: help does not excuse a bad argument before it.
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
    // The views passed on below point into these strings, so the vector is filled completely
    // first: growing it later could move the strings and leave the views dangling.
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
    process.setProcessEnvironment(WithoutDisplay());
    process.start(MAZEKO, {argument});
    // Also false if the program could not be started, so this check catches a wrong path as well
    // as a hang.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // 2 stands for refused arguments; a missing display gives 1 in noDisplay_oneLineAndStatus1. A
    // script can tell the two apart.
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             message + "Try 'mazeko --help' for more information.\n");
}

void CommandLineTest::displayToOpen_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");  // NAME=VALUE; the other two are unset
    QTest::addColumn<bool>("display");
    QTest::newRow("nothing") << QStringList{} << QStringList{} << false;
    QTest::newRow("X11") << QStringList{} << QStringList{"DISPLAY=:0"} << true;
    QTest::newRow("Wayland") << QStringList{} << QStringList{"WAYLAND_DISPLAY=wayland-0"} << true;
    // A variable that is set but empty counts as no display, the same as one that is unset.
    QTest::newRow("empty variables") << QStringList{} << QStringList{"DISPLAY=", "WAYLAND_DISPLAY="} << false;
    QTest::newRow("QT_QPA_PLATFORM") << QStringList{} << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
    QTest::newRow("-platform") << QStringList{"-platform", "offscreen"} << QStringList{} << true;
    QTest::newRow("--platform=") << QStringList{"--platform=offscreen"} << QStringList{} << true;
    QTest::newRow("X11's -display") << QStringList{"-display", ":1"} << QStringList{} << true;
    QTest::newRow("another option") << QStringList{"-style", "fusion"} << QStringList{} << false;
    // "-platform" is the window title here, so no platform is named. Merely searching the list for
    // "-platform" would wrongly give true.
    QTest::newRow("-platform as another option's value")
        << QStringList{"-qwindowtitle", "-platform"} << QStringList{} << false;
}

void CommandLineTest::displayToOpen() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, display);
    std::vector<std::string> bytes;
    for (const QString& argument : arguments) bytes.push_back(argument.toStdString());
    const CommandLineRequest request = JudgeCommandLine(std::vector<std::string_view>(bytes.begin(), bytes.end()));
    QCOMPARE(request.kind, Kind::Window);
    const QByteArrayList names = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    QHash<QByteArray, std::optional<QByteArray>> saved;
    // The environment belongs to the whole process, so the old values are kept while the row's own
    // are in place. The optional tells unset from set but empty, and each is put back as it was.
    for (const QByteArray& name : names) {
        saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qunsetenv(name);
    }
    for (const QString& variable : environment) {
        // Split at the first '=': in "DISPLAY=:0" it is at 7, giving the name "DISPLAY" and the
        // value ":0". "DISPLAY=" gives an empty value, which is still set.
        const qsizetype equals = variable.indexOf('=');
        qputenv(variable.left(equals).toLatin1(), variable.mid(equals + 1).toUtf8());
    }
    const bool answer = DisplayToOpen(request);
    // Restored before the comparison: a failing QCOMPARE returns at once and would leave the
    // changed variables to later rows.
    for (const QByteArray& name : names) {
        if (saved[name]) qputenv(name, *saved[name]);
        else qunsetenv(name);
    }
    QCOMPARE(answer, display);
}

void CommandLineTest::noDisplay_oneLineAndStatus1_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << "C.UTF-8"
                             << "mazeko: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in a "
                                "desktop session or over ssh -X, or translate in a terminal with mazeko-cli\n";
    QTest::newRow("Japanese") << "ja_JP.UTF-8"
                              << "mazeko: ディスプレイが見つかりません (DISPLAY も WAYLAND_DISPLAY も設定されていません)。"
                                 "デスクトップのセッションか ssh -X で起動するか、端末で mazeko-cli を使って翻訳してください\n";
}

// Qt alone would print a paragraph about plugins and abort.
void CommandLineTest::noDisplay_oneLineAndStatus1() {
    QFETCH(QString, locale);
    QFETCH(QString, message);
    QProcessEnvironment environment = WithoutDisplay();
    // LC_ALL outranks LANG, and LANGUAGE can outrank both for messages, so a value of any of them
    // inherited from the test run could change the language of the answer.
    environment.insert("LANG", locale);
    environment.insert("LC_ALL", locale);
    environment.insert("LANGUAGE", "");
    QProcess process;
    process.setProcessEnvironment(environment);
    // An option that Qt takes but that names no platform or display, so the program gets as far as
    // looking for a display and finds none.
    process.start(MAZEKO, {"-style", "fusion"});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray());
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), message);
}

// -platform offscreen is left to Qt: the window starts and runs until it is stopped.
void CommandLineTest::noDisplay_platformOffscreenStillStarts() {
    QProcess process;
    process.setProcessEnvironment(WithoutDisplay());
    process.start(MAZEKO, {"-platform", "offscreen"});
    QVERIFY(process.waitForStarted(30000));
    // Here running out of time is the good result: false means that the window was still running
    // after three seconds.
    const bool ended = process.waitForFinished(3000);
    const QByteArray err = process.readAllStandardError();
    // The child is stopped before the outcome is checked, since a failing check returns at once
    // and would leave it running until the QProcess is destroyed.
    if (!ended) {
        process.terminate();
        QVERIFY(process.waitForFinished(30000));
    }
    QVERIFY2(!ended, err.constData());
    QVERIFY2(!err.contains("no display"), err.constData());
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
