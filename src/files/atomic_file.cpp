#include "files/atomic_file.h"

#include "file_identity.h"
#include "files/error.h"
#include "posix_paths.h"
#include "files/interrupt_cleanup.h"
#include "interrupt_tracking.h"
#include "files/native_name.h"

#include <xxhash.h>
// The library's own choice of the CPU's widest instructions for the hash of every byte
// saved; the plain entry points are its SSE2 build.
#if defined(__x86_64__)
#include <xxh_x86dispatch.h>
#endif

#include <QFileInfo>
#include <QRandomGenerator>

#include <new>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace files {

void AtomicFile::StateDeleter::operator()(XXH3_state_s* state) const { XXH3_freeState(state); }

namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on links in one path

// Where `path` leads once every symbolic link on it is followed, as far as it exists: a
// dangling link leads to the file it names, which saving then creates.
int ResolveLinks(QByteArray& path) {
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
        if (hops == kMostLinks) return ELOOP;
        QByteArray target(qsizetype(info.st_size > 0 ? info.st_size : PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0) return errno;
        target.truncate(n);
        path = target.startsWith('/') ? target : posix::DirectoryOf(path) + '/' + target;
    }
}

// A short name of its own, not the target's name plus a suffix: that would not fit when
// the target's name is close to the file system's longest.
QByteArray TemporaryName(const QByteArray& directory) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray suffix(6, Qt::Uninitialized);
    for (char& c : suffix) c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return directory + "/.mazeko-" + suffix;
}

// Whether an unnamed temporary file can be given a name later.
bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Refusals of the folder, not of the file: a plain write into the file may still work.
bool FolderRefuses(int error) { return error == EACCES || error == EPERM || error == EROFS; }

QByteArray TemporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? QByteArray(folder) : QByteArray("/tmp");
}

}  // namespace

AtomicFile::AtomicFile(const QString& path)
    : AtomicFile(NativePath(path), QFileInfo(path).absoluteFilePath()) {}

AtomicFile::AtomicFile(const QByteArray& nativePath, const QString& shownPath, Temporary temporary)
    : path_(nativePath), target_(nativePath), shown_(shownPath), written_(XXH3_createState()) {
    if (!written_ || XXH3_64bits_reset(written_.get()) != XXH_OK) throw std::bad_alloc();
    if (const int error = ResolveLinks(target_)) fail(error);
    const bool exists = ::stat(target_.constData(), &targetInfo_) == 0;
    if (exists) {
        if (S_ISDIR(targetInfo_.st_mode)) fail(EISDIR);
        if (!S_ISREG(targetInfo_.st_mode))
            throw Error(Access::Write, shown_, Cause::NotRegularFile);
        // Opening for writing is the permission check every way of saving must pass.
        targetFd_.reset(posix::Open(target_, O_WRONLY));
        if (!targetFd_.valid()) fail(errno);
        if (::fstat(targetFd_.get(), &targetInfo_) != 0) fail(errno);
    }
    // An existing file's content stays private until it has the file's own permissions.
    openTemporary(posix::DirectoryOf(target_), exists ? 0600 : 0666, temporary, exists);
    if (!exists || method_ == Method::InPlace) return;
    if (targetInfo_.st_nlink > 1 || !CopyIdentity(targetFd_.get(), targetInfo_, temporary_.get()))
        method_ = Method::InPlace;
}

AtomicFile::~AtomicFile() {
    if (!committed_) discardTemporary();
}

void AtomicFile::openTemporary(const QByteArray& directory, mode_t mode, Temporary temporary, bool inPlaceIfRefused) {
    if (temporary == Temporary::Unnamed && CanNameUnnamedFiles()) {
        temporary_.reset(posix::Open(directory, O_TMPFILE | O_RDWR, mode));
        if (temporary_.valid()) return;
        // Anything but "not supported here" is the folder's answer, which a named file gets too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && !FolderRefuses(errno)) fail(errno);
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryName(directory);
        int error = 0;
        {
            interrupt_cleanup::SignalsHeld held;
            temporary_.reset(posix::Open(name, O_RDWR | O_CREAT | O_EXCL, mode));
            if (temporary_.valid()) {
                interrupt_cleanup::Track(name);
                temporaryName_ = name;
                return;
            }
            error = errno;
        }
        if (error == EEXIST) continue;
        if (inPlaceIfRefused && FolderRefuses(error) && method_ == Method::Rename) {
            // Stage the text elsewhere and write it into the file itself.
            method_ = Method::InPlace;
            return openTemporary(TemporaryFolder(), 0600, temporary, false);
        }
        fail(error);
    }
    fail(EEXIST);
}

void AtomicFile::Write(QByteArrayView bytes) {
    if (const int error = posix::WriteAll(temporary_.get(), bytes)) fail(error);
    XXH3_64bits_update(written_.get(), bytes.data(), size_t(bytes.size()));
    size_ += bytes.size();
}

void AtomicFile::Commit() {
    if (method_ == Method::Rename) {
        if (::fsync(temporary_.get()) != 0) fail(errno);
        checkTargetUnchanged();
        renameOverTarget();
    }
    if (method_ == Method::InPlace) {
        checkTargetUnchanged();
        checkStagedCopy();
        copyIntoTarget();
    }
    committed_ = true;
    discardTemporary();
}

void AtomicFile::giveName() {
    if (!temporaryName_.isEmpty()) return;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(temporary_.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = TemporaryName(posix::DirectoryOf(target_));
        interrupt_cleanup::SignalsHeld held;
        interrupt_cleanup::Track(name);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            temporaryName_ = name;
            return;
        }
        const int error = errno;
        interrupt_cleanup::Untrack();
        if (error != EEXIST) fail(error);
    }
    fail(EEXIST);
}

void AtomicFile::renameOverTarget() {
    giveName();
    if (::rename(temporaryName_.constData(), target_.constData()) != 0) {
        const int error = errno;
        // A sticky or otherwise unwilling folder: the file itself may still take the text.
        if (!targetFd_.valid() || !FolderRefuses(error)) fail(error);
        method_ = Method::InPlace;
        return;
    }
    {
        interrupt_cleanup::SignalsHeld held;
        interrupt_cleanup::Untrack();
        temporaryName_.clear();
    }
    // Without this, a power cut can undo the rename.
    posix::UniqueFd folder(posix::Open(posix::DirectoryOf(target_), O_RDONLY | O_DIRECTORY));
    if (folder.valid()) ::fsync(folder.get());
}

void AtomicFile::copyIntoTarget() {
    const int fd = targetFd_.get();
    struct stat now {};
    struct statvfs space {};
    if (::fstat(fd, &now) != 0 || ::fstatvfs(fd, &space) != 0) fail(errno);
    // Refuse before the first byte rather than run out in the middle of the file.
    const qint64 block = qint64(space.f_frsize ? space.f_frsize : 512);
    const qint64 needed = (size_ + block - 1) / block * block - qint64(now.st_blocks) * 512;
    const qint64 available = qint64(::geteuid() == 0 ? space.f_bfree : space.f_bavail) * block;
    if (needed > available) fail(ENOSPC);

    auto failPartway = [this](int error) {
        throw Error(Access::Write, shown_, Cause::IncompleteWrite, error);
    };
    QByteArray buffer(qsizetype(1) << 20, Qt::Uninitialized);
    for (qint64 offset = 0; offset < size_;) {
        const ssize_t n = posix::PreadAll(temporary_.get(), buffer.data(), size_t(buffer.size()), off_t(offset));
        if (n <= 0) failPartway(n < 0 ? errno : EIO);
        if (const int error = posix::PwriteAll(fd, QByteArrayView(buffer.constData(), n), off_t(offset)))
            failPartway(error);
        offset += n;
    }
    if (::ftruncate(fd, off_t(size_)) != 0) failPartway(errno);
    if (::fdatasync(fd) != 0) failPartway(errno);
}

// Another program may have moved a file over the target while we wrote: writing on would
// put the text into a file that the path no longer leads to, or replace the other
// program's file. Both are left as they are.
void AtomicFile::checkTargetUnchanged() {
    struct stat now {};
    const bool exists = ::stat(path_.constData(), &now) == 0;
    const bool same = targetFd_.valid() ? exists && now.st_dev == targetInfo_.st_dev && now.st_ino == targetInfo_.st_ino
                                        : !exists;
    if (same) return;
    discardTemporary();
    throw Error(Access::Write, shown_, Cause::Replaced);
}

// The copy into the file itself writes what it reads back from the staged copy: a file
// system that reads back other bytes than were written (zeros, a short file) must not get
// the chance to put them into the user's file.
void AtomicFile::checkStagedCopy() {
    const std::unique_ptr<XXH3_state_t, StateDeleter> read(XXH3_createState());
    if (!read || XXH3_64bits_reset(read.get()) != XXH_OK) throw std::bad_alloc();
    QByteArray buffer(qsizetype(1) << 20, Qt::Uninitialized);
    qint64 offset = 0;
    for (;;) {
        const ssize_t n = posix::PreadAll(temporary_.get(), buffer.data(), size_t(buffer.size()), off_t(offset));
        if (n < 0) fail(errno);
        if (n == 0) break;
        XXH3_64bits_update(read.get(), buffer.constData(), size_t(n));
        offset += n;
    }
    if (offset != size_ || XXH3_64bits_digest(read.get()) != XXH3_64bits_digest(written_.get())) fail(EIO);
}

void AtomicFile::discardTemporary() {
    if (!temporaryName_.isEmpty()) {
        interrupt_cleanup::SignalsHeld held;
        ::unlink(temporaryName_.constData());
        interrupt_cleanup::Untrack();
        temporaryName_.clear();
    }
    temporary_.reset();
}

void AtomicFile::fail(int error) {
    discardTemporary();
    throw Error(Access::Write, shown_, Cause::System, error);
}

}  // namespace files
