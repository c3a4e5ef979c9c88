#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace textfile {

// A file written in full to a temporary file that replaces the target only on Commit.
// Until then, and on any failure, an existing target keeps its content and no temporary
// file stays behind. Failures throw textfile::Error with the create or write message.
class AtomicFile {
public:
    // Refuses a target that exists but is not a regular file (a folder, FIFO or device,
    // which QSaveFile would replace or fail on later).
    explicit AtomicFile(const QString& path);

    void Write(QByteArrayView bytes);
    void Commit();

private:
    [[noreturn]] void failCreate(const QString& reason);
    [[noreturn]] void failWrite();

    QString path_;
    QSaveFile file_;
};

}  // namespace textfile
