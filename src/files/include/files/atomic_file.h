#pragma once

#include "files/posix_io.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/stat.h>

#include <memory>

// xxhash stays out of the interface: its state is held behind a pointer.
struct XXH3_state_s;

namespace files {

// Replaces a file's content as one step and keeps the file the same file: its other hard
// links, owner, group, mode and extended attributes (ACLs among them), and a symbolic
// link on the way to it.
//
// Everything written goes first to a temporary file. Commit then renames it over the
// target when that keeps everything; otherwise (several hard links, an owner or attribute
// we may not set, a folder that refuses new files or renames) it copies the bytes into the
// existing file, after checking that the file system has room. Until Commit, and after any
// failure but one in that copy, the target keeps its content and no temporary file stays
// behind. Failures throw files::Error naming the file and the system's reason. A target
// this user may not write is refused up front, whichever way the file would be written.
// Commit refuses, leaving both files alone, when the path no longer leads to the file it
// led to at the start (another program moved a file there meanwhile); the copy into the
// existing file writes only what it has checked it reads back exactly as written.
class AtomicFile {
public:
    enum class Temporary {
        Unnamed,  // O_TMPFILE where the file system has it: nothing to leave behind
        Named,    // always a named file next to the target
    };
    enum class Method { Rename, InPlace };

    // A path as the window has it; messages show it made absolute.
    explicit AtomicFile(const QString& path);
    // The exact bytes to open, and how messages show them.
    AtomicFile(const QByteArray& nativePath, const QString& shownPath, Temporary temporary = Temporary::Unnamed);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void Write(QByteArrayView bytes);
    void Commit();

    // How Commit will write, as far as is known before it runs.
    Method method() const { return method_; }

private:
    void openTemporary(const QByteArray& directory, mode_t mode, Temporary temporary, bool inPlaceIfRefused);
    void giveName();
    void renameOverTarget();
    void copyIntoTarget();
    void checkTargetUnchanged();
    void checkStagedCopy();
    void discardTemporary();
    [[noreturn]] void fail(int error);

    struct StateDeleter {
        void operator()(XXH3_state_s* state) const;
    };

    QByteArray path_;         // as given
    QByteArray target_;       // the symbolic links resolved
    QString shown_;
    posix::UniqueFd targetFd_;  // open for writing when the target exists
    struct stat targetInfo_ {};
    posix::UniqueFd temporary_;
    QByteArray temporaryName_;  // empty while the temporary file has no name
    Method method_ = Method::Rename;
    qint64 size_ = 0;
    std::unique_ptr<XXH3_state_s, StateDeleter> written_;  // the hash of what Write wrote
    bool committed_ = false;
};

}  // namespace files
