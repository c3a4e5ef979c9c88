#include "file_identity.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

namespace files {

namespace {

// The names of a file's extended attributes; nullopt-like false when they cannot be read.
bool ListAttributes(int fd, QList<QByteArray>& names) {
    QByteArray buffer;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP;  // no attributes on this file system
        buffer.resize(size);
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, buffer.data(), size_t(size));
        if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
        if (got < 0) return false;
        buffer.truncate(got);
        break;
    }
    for (const QByteArray& name : buffer.split('\0'))
        if (!name.isEmpty()) names.append(name);
    return true;
}

bool ReadAttribute(int fd, const QByteArray& name, QByteArray& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0) return false;
        value.resize(size);
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(fd, name.constData(), value.data(), size_t(size));
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        value.truncate(got);
        return true;
    }
}

bool CopyAttributes(int from, int to) {
    QList<QByteArray> wanted;
    QList<QByteArray> present;
    if (!ListAttributes(from, wanted) || !ListAttributes(to, present)) return false;
    for (const QByteArray& name : present) {
        // Inherited from the folder (a default ACL) or set by the system, but not the file's.
        if (!wanted.contains(name) && ::fremovexattr(to, name.constData()) != 0) return false;
    }
    for (const QByteArray& name : wanted) {
        QByteArray value;
        if (!ReadAttribute(from, name, value)) return false;
        QByteArray current;
        // A security label the system already gave the new file needs no privilege to keep.
        if (ReadAttribute(to, name, current) && current == value) continue;
        if (::fsetxattr(to, name.constData(), value.constData(), size_t(value.size()), 0) != 0) return false;
    }
    return true;
}

}  // namespace

bool CopyIdentity(int from, const struct stat& fromInfo, int to) {
    struct stat info {};
    if (::fstat(to, &info) != 0) return false;
    if ((info.st_uid != fromInfo.st_uid || info.st_gid != fromInfo.st_gid) &&
        ::fchown(to, fromInfo.st_uid, fromInfo.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-id bits. A step that would change
    // nothing is not taken, so that a file system that refuses it (some FUSE ones say
    // ENOSYS) does not turn a plain save into a copy into the file.
    if (::fstat(to, &info) != 0) return false;
    if ((info.st_mode & 07777) != (fromInfo.st_mode & 07777) && ::fchmod(to, fromInfo.st_mode & 07777) != 0)
        return false;
    if (!CopyAttributes(from, to)) return false;
    // The system may have quietly dropped a bit (set-group-id for a group we are not in).
    if (::fstat(to, &info) != 0) return false;
    return info.st_uid == fromInfo.st_uid && info.st_gid == fromInfo.st_gid &&
           (info.st_mode & 07777) == (fromInfo.st_mode & 07777);
}

}  // namespace files
