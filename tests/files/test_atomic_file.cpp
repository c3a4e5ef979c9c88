/*
 * Saves files through AtomicFile under awkward conditions and checks what is left on disk: the
 * content, the owner, mode and links, and that no temporary file remains. A save is a constructor,
 * one or more calls of Write, then Commit, and FailureOf turns a failure in these steps into a
 * text that the tests compare. Cases that change limits, become another user or die from a signal
 * run in a child process, which reports back through its exit status. Every case works in a fresh
 * temporary folder that init makes, and cleanup undoes a mount if one was made.
 */
#include "child_process.h"
#include "file_failure.h"
#include "root_cases.h"
#include "test_support.h"
#include "files/atomic_file.h"
#include "files/interrupt_cleanup.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace test_support;
using files::AtomicFile;

namespace {

// The pointer from constData() lasts only as long as the returned QByteArray, so callers use it
// within the same expression.
QByteArray Native(const QString& path) { return QFile::encodeName(path); }

struct stat Stat(const QString& path) {
    // Zeroed first, because the result of ::stat is not checked: the missing target of the
    // dangling link goes through here too.
    struct stat info {};
    ::stat(Native(path).constData(), &info);
    return info;
}

// A non-zero exit code gives "<failed>", so that setfacl, which prints nothing when it works, can
// be checked by comparing with an empty result.
QByteArray Command(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray("<failed>");
}

// Saves `text` onto `path` as the shared class does for both front ends; the failure
// (FailureOf), or "" on success.
QString Save(const QString& path, const QByteArray& text, AtomicFile::Method* method = nullptr) {
    return FailureOf([&] {
        AtomicFile file(Native(path), path);
        // Read before anything is written, so the caller learns the method even when Write or
        // Commit then fails, as on the full file system.
        if (method) *method = file.method();
        file.Write(text);
        file.Commit();
    });
}

}  // namespace

// QtTest calls init before and cleanup after every data row, so rows share no files.
class AtomicFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keepsTheFile_data();
    void keepsTheFile();
    void fullFileSystem_keepsOldContent_data();
    void fullFileSystem_keepsOldContent();
    void failureInsideTheFile_saysItMayBeIncomplete();
    void interrupted_leavesNoTemporaryFile_data();
    void interrupted_leavesNoTemporaryFile();
    void fileSizeLimit_failsAndLeavesNoTemporaryFile();
    void longestName_isSaved_data();
    void longestName_isSaved();
    void replacedWhileWriting_isRefused_data();
    void replacedWhileWriting_isRefused();
    void stagedCopyReadBackDiffers_targetUntouched();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Hidden entries are listed because the staging files have names that begin with a dot;
    // without them a leftover would go unnoticed. The list comes sorted by name, which the
    // comparisons rely on.
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    std::unique_ptr<QTemporaryDir> dir_;
    // The mount point that cleanup has to release, or empty when the row mounted nothing.
    QString mounted_;
};

void AtomicFileTest::init() {
    // Assigning the new folder deletes the one of the row before, which cleanup has already freed
    // of its mount.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The ordinary user of some cases must reach the folder.
    QVERIFY(::chmod(Native(dir_->path()).constData(), 0755) == 0);
}

void AtomicFileTest::cleanup() {
    // Done here and not at the end of the test, because a failed QVERIFY or QCOMPARE returns
    // early, while cleanup still runs.
    if (!mounted_.isEmpty()) ::umount(Native(mounted_).constData());
    mounted_.clear();
}

void AtomicFileTest::keepsTheFile_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<bool>("needsRoot");  // to give files to other users or to become one
    QTest::addColumn<QString>("error");
    QTest::newRow("hard link: both names show the new text") << "hard link" << false << false << "";
    QTest::newRow("owner and group of another user kept") << "owner" << false << true << "";
    QTest::newRow("mode 0444 kept") << "read-only mode" << false << false << "";
    QTest::newRow("user attribute and ACL kept") << "attributes" << false << false << "";
    QTest::newRow("file the user may not write refused") << "not writable" << true << true << "System EACCES";
    QTest::newRow("own file in a read-only folder") << "read-only folder" << true << true << "";
    QTest::newRow("shared file in a sticky folder") << "sticky folder" << true << true << "";
    QTest::newRow("symbolic link stays, its target changes") << "symbolic link" << false << false << "";
    QTest::newRow("dangling symbolic link creates its target") << "dangling link" << false << false << "";
}

// Sets up one situation, records the file's metadata, saves "new" over it, in this process or as
// nobody, and then compares content, metadata and the folder's entries with what the row expects.
void AtomicFileTest::keepsTheFile() {
    QFETCH(QString, situation);
    QFETCH(bool, asNobody);
    QFETCH(bool, needsRoot);
    QFETCH(QString, error);
    MAZEKO_ROOT_CASE(needsRoot);
    // Only root writes a file whose mode forbids it; anyone else is refused, the file kept.
    if (situation == "read-only mode" && geteuid() != 0) error = "System EACCES";
    const QString folder = path("folder");
    QVERIFY(QDir().mkdir(folder));
    // Open to everybody, whatever the umask made of it. In the "not writable" case the refusal
    // therefore has to come from the mode of the file, since the folder itself would let nobody
    // create and rename files.
    QVERIFY(::chmod(Native(folder).constData(), 0777) == 0);
    const QString target = folder + "/file.txt";
    // The name handed to Save; for the link cases it is the link, while target stays the real file
    // whose content is checked.
    QString saved = target;
    WriteBytes(target, "old");
    QByteArray acl;

    if (situation == "hard link") {
        QVERIFY(::link(Native(target).constData(), Native(folder + "/second.txt").constData()) == 0);
    } else if (situation == "owner") {
        QVERIFY(::chown(Native(target).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(Native(target).constData(), 0640) == 0);
    } else if (situation == "read-only mode") {
        QVERIFY(::chmod(Native(target).constData(), 0444) == 0);
    } else if (situation == "attributes") {
        // The named ACL entry also changes the mode that stat shows: from 0600, an entry with rw
        // raises the mask to rw, and the group bits then read as 0660.
        QVERIFY(::chmod(Native(target).constData(), 0600) == 0);
        QVERIFY(::setxattr(Native(target).constData(), "user.tag", "blue", 4, 0) == 0);
        QCOMPARE(Command("setfacl", {"-m", "u:nobody:rw", target}), QByteArray());
        acl = Command("getfacl", {"-c", target});
        QVERIFY2(acl.contains("user:nobody:rw-"), acl.constData());
    } else if (situation == "not writable") {
        QVERIFY(::chmod(Native(target).constData(), 0644) == 0);
    } else if (situation == "read-only folder") {
        // With the folder at 0555 its owner can neither add a name nor rename one, so the save has
        // to succeed without a new entry in the folder.
        QVERIFY(::chown(Native(target).constData(), 65534, 65534) == 0);
        QVERIFY(::chown(Native(folder).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(Native(folder).constData(), 0555) == 0);
    } else if (situation == "sticky folder") {
        // Everybody may write the file, but the sticky bit lets a user replace only files of their
        // own, so a rename over this one would be refused to nobody.
        QVERIFY(::chmod(Native(target).constData(), 0666) == 0);
        QVERIFY(::chmod(Native(folder).constData(), 01777) == 0);
    } else if (situation == "symbolic link") {
        // The link text is relative, so it resolves within the folder that holds the link.
        QVERIFY(::symlink("file.txt", Native(folder + "/link.txt").constData()) == 0);
        saved = folder + "/link.txt";
    } else if (situation == "dangling link") {
        // With the target removed, the save has to create file.txt through the link and leave the
        // link in place.
        QVERIFY(QFile::remove(target));
        QVERIFY(::symlink("file.txt", Native(folder + "/link.txt").constData()) == 0);
        saved = folder + "/link.txt";
    }
    // Taken after the setup, so that it holds the changed owner, mode and ACL mask the save must
    // preserve.
    const struct stat before = Stat(target);

    QString message;
    if (asNobody) {
        // A child can hand back only a number: 0 for saved, 1 for EACCES, 2 for another failure.
        // Status 1 is turned back into the error text below, and anything above it fails the test.
        const int status = RunAsNobody([&] {
            const QString m = Save(saved, "new");
            return m.isEmpty() ? 0 : m.startsWith(QStringLiteral("System EACCES ")) ? 1 : 2;
        });
        QVERIFY(status == 0 || status == 1);
        if (status == 1) message = QStringLiteral("System EACCES");
    } else {
        message = Save(saved, "new");
        // Cuts the path off the expected error so that it equals the row's text; a different
        // message stays whole and shows up in the comparison.
        if (!message.isEmpty() && message.startsWith(error + QLatin1Char(' '))) message = error;
    }
    QCOMPARE(message, error);
    const QByteArray expected = error.isEmpty() ? "new" : "old";
    QCOMPARE(ReadBytes(target), expected);

    const struct stat after = Stat(target);
    // The dangling link had no target before the save, so there is nothing to compare with.
    if (situation != "dangling link") {
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
    }
    if (situation == "hard link") {
        QCOMPARE(ReadBytes(folder + "/second.txt"), QByteArray("new"));
        // The same inode with two links shows that the text went into the existing file; a rename
        // would have left second.txt with the old content.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_nlink, nlink_t(2));
    }
    if (situation == "attributes") {
        // The attribute was stored as 4 bytes without a terminator; the zeroed buffer supplies the
        // one that QByteArray needs to find the end.
        char value[16] = {};
        QCOMPARE(::getxattr(Native(target).constData(), "user.tag", value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), QByteArray("blue"));
        QCOMPARE(Command("getfacl", {"-c", target}), acl);
    }
    const bool linked = situation == "symbolic link" || situation == "dangling link";
    if (linked) QVERIFY(QFileInfo(saved).isSymLink());
    // The exact list of names also proves that no staging file stayed behind.
    QStringList expectedEntries{"file.txt"};
    if (situation == "hard link") expectedEntries << "second.txt";
    if (linked) expectedEntries.prepend("link.txt");
    expectedEntries.sort();
    QCOMPARE(entries(folder), expectedEntries);
}

void AtomicFileTest::fullFileSystem_keepsOldContent_data() {
    QTest::addColumn<bool>("hardLinked");
    QTest::addColumn<int>("size");
    QTest::newRow("renamed over the file: the new text does not fit") << false << 200 * 1024;
    // The text fits once, beside the file, but the file cannot grow by it as well.
    QTest::newRow("written into the file (hard link): no room to grow") << true << 30 * 1024;
}

void AtomicFileTest::fullFileSystem_keepsOldContent() {
    QFETCH(bool, hardLinked);
    QFETCH(int, size);
    MAZEKO_ROOT_CASE(true);  // to mount a small file system
    const QString disk = path("disk");
    QVERIFY(QDir().mkdir(disk));
    if (::mount("mazeko-test", Native(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("cannot mount a small tmpfs here");
    mounted_ = disk;
    const QString target = disk + "/out.txt";
    WriteBytes(target, "old");
    if (hardLinked) QVERIFY(::link(Native(target).constData(), Native(disk + "/second.txt").constData()) == 0);
    QFile filler(disk + "/filler");
    QVERIFY(filler.open(QIODevice::WriteOnly));
    // The flush matters: QFile buffers the 4096 bytes, and the full disk shows only when they
    // reach the file system.
    while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
    }
    filler.close();
    // Gives back 40 KiB. The 200 KiB text cannot be staged in that at all. The 30 KiB text can,
    // but about 10 KiB then remain, too little for the target to grow to 30 KiB, so the failure
    // has to come before the old bytes are touched.
    QVERIFY(filler.resize(filler.size() - 40 * 1024));

    AtomicFile::Method method{};
    const QString message = Save(target, QByteArray(size, 'a'), &method);
    // The second hard link is what decides for writing into the file, since a rename would
    // separate the two names.
    QCOMPARE(method, hardLinked ? AtomicFile::Method::InPlace : AtomicFile::Method::Rename);
    QCOMPARE(message, QStringLiteral("System ENOSPC %1").arg(target));
    QCOMPARE(ReadBytes(target), QByteArray("old"));
    QStringList expected{"filler", "out.txt"};
    if (hardLinked) expected << "second.txt";
    QCOMPARE(entries(disk), expected);
}

// The one failure that cannot keep the old content: the file itself fails part-way.
void AtomicFileTest::failureInsideTheFile_saysItMayBeIncomplete() {
    const QString target = path("out.txt");
    WriteBytes(target, "old");
    // The second name forces the in-place method, the one that writes into the target itself.
    QVERIFY(::link(Native(target).constData(), Native(path("second.txt")).constData()) == 0);
    const int status = RunInChild([&] {
        // By default this signal ends the process; ignored, it lets the write fail with EFBIG
        // instead. The signal setting and the limit stay with the child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        AtomicFile file(Native(target), target, AtomicFile::Temporary::Named);
        // Staged beside the target, which the limit would stop too: stage a little only.
        file.Write(QByteArray(3000, 'a'));
        // The first 3000 bytes fit under the limit of 4096, but the next 3000 would make 6000. The
        // child returns 0 for the expected EFBIG, 1 for no failure and 2 for another one.
        const QString message = FailureOf([&] {
            file.Write(QByteArray(3000, 'a'));
            file.Commit();
        });
        return message.isEmpty() ? 1 : message.startsWith(QStringLiteral("System EFBIG ")) ? 0 : 2;
    });
    // The limit hits the staging file first: the target is never touched.
    QCOMPARE(status, 0);
    QCOMPARE(ReadBytes(target), QByteArray("old"));

    // Here the 8192 bytes are written before the limit is set, so the staging succeeds and the
    // limit strikes during Commit, when the copy into the target passes 4096. The order of these
    // steps is what separates this child from the first.
    const int inPlace = RunInChild([&] {
        AtomicFile file(Native(target), target, AtomicFile::Temporary::Named);
        file.Write(QByteArray(8192, 'a'));
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const QString message = FailureOf([&] { file.Commit(); });
        return message.startsWith(QStringLiteral("IncompleteWrite EFBIG ")) ? 0 : 1;
    });
    QCOMPARE(inPlace, 0);
    // The target's content is not compared after the second child, because it may be incomplete;
    // what must hold is that both names remain and the staging file is gone.
    QCOMPARE(entries(dir_->path()), (QStringList{"out.txt", "second.txt"}));
}

void AtomicFileTest::interrupted_leavesNoTemporaryFile_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGPIPE") << SIGPIPE;
}

// A named temporary file, as on file systems without O_TMPFILE.
void AtomicFileTest::interrupted_leavesNoTemporaryFile() {
    QFETCH(int, signalNumber);
    const QString target = path("out.txt");
    WriteBytes(target, "old");
    // The child writes one byte here once its temporary file exists, so the parent does not send
    // the signal too early.
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Installed before the temporary file is made, so that no moment passes in which a signal
        // would leave it behind.
        files::interrupt_cleanup::Install();
        AtomicFile file(Native(target), target, AtomicFile::Temporary::Named);
        file.Write(QByteArray(1 << 20, 'a'));
        (void)!::write(ready[1], "x", 1);
        // The child never leaves this loop, so no destructor runs and the removal has to come from
        // the signal handling alone.
        for (;;) ::pause();
    }
    char byte;
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
    QCOMPARE(entries(dir_->path()).size(), 2);  // the temporary file is there
    ::kill(pid, signalNumber);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The child must end by the signal itself and not by a normal exit, so that whoever started
    // the program can see it was interrupted.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signalNumber);
    QCOMPARE(entries(dir_->path()), QStringList{"out.txt"});
    QCOMPARE(ReadBytes(target), QByteArray("old"));
}

// Past the file size limit a write fails instead of the signal ending the program, so the
// named temporary file is removed and the failure reported.
void AtomicFileTest::fileSizeLimit_failsAndLeavesNoTemporaryFile() {
    const QString target = path("out.txt");
    WriteBytes(target, "old");
    const int status = RunInChild([&] {
        // This child does not ignore SIGXFSZ itself, unlike the ones above, so the code under test
        // has to keep the signal from ending it.
        files::interrupt_cleanup::Install();
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const QString message = FailureOf([&] {
            // Built inside the lambda, so the object is destroyed while the failure passes out,
            // before the child returns its status.
            AtomicFile file(Native(target), target, AtomicFile::Temporary::Named);
            file.Write(QByteArray(8192, 'a'));
            file.Commit();
        });
        return message.startsWith(QStringLiteral("System EFBIG ")) ? 0 : 1;
    });
    QCOMPARE(status, 0);
    QCOMPARE(entries(dir_->path()), QStringList{"out.txt"});
    QCOMPARE(ReadBytes(target), QByteArray("old"));
}

void AtomicFileTest::longestName_isSaved_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("new file") << false;
    QTest::newRow("over an existing file") << true;
}

// 85 kana make 255 bytes, the longest name most file systems take.
void AtomicFileTest::longestName_isSaved() {
    // The name leaves no byte to spare, so a temporary name made by lengthening it would be
    // refused as too long.
    QFETCH(bool, exists);
    const QString target = path(QString(85, u'か'));
    // Confirms that the locale encodes file names with three bytes to a kana, without which the
    // case would miss the limit.
    QCOMPARE(Native(QFileInfo(target).fileName()).size(), 255);
    if (exists) WriteBytes(target, "old");
    // In the "new file" row only the first pass creates the file; the second pass and the later
    // Save replace what it left.
    for (auto temporary : {AtomicFile::Temporary::Unnamed, AtomicFile::Temporary::Named}) {
        const QString message = FailureOf([&] {
            AtomicFile file(Native(target), target, temporary);
            file.Write("new");
            file.Commit();
        });
        QCOMPARE(message, QString());
        QCOMPARE(ReadBytes(target), QByteArray("new"));
    }
    QCOMPARE(Save(target, "window"), QString());  // as the window saves
    QCOMPARE(ReadBytes(target), QByteArray("window"));
    QCOMPARE(entries(dir_->path()).size(), 1);
}

void AtomicFileTest::replacedWhileWriting_isRefused_data() {
    QTest::addColumn<QString>("situation");
    QTest::newRow("renamed over") << "single";
    QTest::newRow("written into (second hard link)") << "hard link";
    QTest::newRow("new file created meanwhile") << "new";
}

// Another program moves its file to the path while the text is written: the text must not
// go into the old file, nor replace the other program's.
void AtomicFileTest::replacedWhileWriting_isRefused() {
    QFETCH(QString, situation);
    const QString target = path("race.txt");
    // In the "new" row the path is still free when AtomicFile is built, so the file that appears
    // later must count as a replacement too.
    if (situation != "new") WriteBytes(target, "old");
    if (situation == "hard link") QVERIFY(::link(Native(target).constData(), Native(path("race.link")).constData()) == 0);
    const QString message = FailureOf([&] {
        AtomicFile file(Native(target), target, AtomicFile::Temporary::Named);
        file.Write("translated");
        WriteBytes(path("other.txt"), "other");
        // The rename puts a different inode at the target's path after the text was written but
        // before Commit. In the hard link row the old inode lives on as race.link, where a write
        // into the wrong file would show.
        QVERIFY(::rename(Native(path("other.txt")).constData(), Native(target).constData()) == 0);
        file.Commit();
    });
    QCOMPARE(message, QStringLiteral("Replaced %1").arg(target));
    QCOMPARE(ReadBytes(target), QByteArray("other"));
    if (situation == "hard link") QCOMPARE(ReadBytes(path("race.link")), QByteArray("old"));
    // other.txt was moved onto the target and the staging file is gone, so race.txt remains, with
    // race.link beside it in the hard link row.
    QCOMPARE(entries(dir_->path()).size(), situation == "hard link" ? 2 : 1);
}

// A file system that reads back other bytes than were staged (zeros) must not get them
// into the file: the copy into the file checks the staged bytes first.
void AtomicFileTest::stagedCopyReadBackDiffers_targetUntouched() {
    const QString target = path("out.txt");
    WriteBytes(target, "old");
    QVERIFY(::link(Native(target).constData(), Native(path("second.txt")).constData()) == 0);
    const QString message = FailureOf([&] {
        AtomicFile file(Native(target), target, AtomicFile::Temporary::Named);
        // Checks the premise: only the in-place method copies staged bytes into the target.
        QCOMPARE(file.method(), AtomicFile::Method::InPlace);
        file.Write("new text");
        // Finds the staging file by its name, which is possible because Temporary::Named was asked
        // for.
        const QStringList staged = QDir(dir_->path()).entryList({".mazeko-*"}, QDir::Files | QDir::Hidden);
        QCOMPARE(staged.size(), 1);
        // Eight zeros are as long as "new text", so the size matches and only a comparison of the
        // content can notice the damage.
        WriteBytes(path(staged.front()), QByteArray(8, '\0'));
        file.Commit();
    });
    // The wording of the failure is left open; what counts is that Commit reports one and the
    // target keeps its text.
    QVERIFY2(!message.isEmpty(), "the damaged stage was written");
    QCOMPARE(ReadBytes(target), QByteArray("old"));
    QCOMPARE(entries(dir_->path()), (QStringList{"out.txt", "second.txt"}));
}

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "test_atomic_file.moc"
