// A file system that refuses to change a file's mode (some FUSE ones answer ENOSYS), even
// to the mode it already has: this executable's own fchmod stands in for the C library's.
#include "file_failure.h"
#include "test_support.h"
#include "files/atomic_file.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
bool fchmodRefused = false;
}  // namespace

extern "C" int fchmod(int fd, mode_t mode) noexcept {
    if (fchmodRefused) {
        errno = ENOSYS;
        return -1;
    }
    return int(::syscall(SYS_fchmod, fd, mode));
}

using namespace test_support;
using files::AtomicFile;

class IdentityRefusedTest : public QObject {
    Q_OBJECT

private slots:
    void init() { fchmodRefused = true; }
    void cleanup() { fchmodRefused = false; }
    void modeChange_data();
    void modeChange();
};

void IdentityRefusedTest::modeChange_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("renamed");
    // The staged copy is made 0600: nothing to change, so the refusal must not matter.
    QTest::newRow("mode already equal: renamed over") << 0600 << true;
    // A mode that cannot be given: written into the file itself, from the checked stage.
    QTest::newRow("mode needed: written in place") << 0640 << false;
}

void IdentityRefusedTest::modeChange() {
    QFETCH(int, mode);
    QFETCH(bool, renamed);
    QTemporaryDir dir;
    const QString target = dir.filePath("out.txt");
    WriteBytes(target, "old");
    QVERIFY(::chmod(QFile::encodeName(target).constData(), mode_t(mode)) == 0);
    struct stat before {};
    QVERIFY(::stat(QFile::encodeName(target).constData(), &before) == 0);
    const QString message = FailureOf([&] {
        AtomicFile file(QFile::encodeName(target), target);
        QCOMPARE(file.method(), renamed ? AtomicFile::Method::Rename : AtomicFile::Method::InPlace);
        file.Write("new text");
        file.Commit();
    });
    QCOMPARE(message, QString());
    QCOMPARE(ReadBytes(target), QByteArray("new text"));
    struct stat after {};
    QVERIFY(::stat(QFile::encodeName(target).constData(), &after) == 0);
    QCOMPARE(after.st_ino != before.st_ino, renamed);
    QCOMPARE(int(after.st_mode & 07777), mode);
}

QTEST_GUILESS_MAIN(IdentityRefusedTest)
#include "test_identity_refused.moc"
