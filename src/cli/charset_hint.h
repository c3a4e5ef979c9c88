#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace cli {

// An input's bytes from its start, read again for the hint after a decoding error.
class InputBytes {
public:
    virtual ~InputBytes() = default;
    // Back to the start of the input.
    virtual void Rewind() = 0;
    // The next bytes; empty at the end.
    virtual QByteArrayView Next() = 0;
    // Whether the bytes are the whole input, or only the start that was kept of it.
    virtual bool Whole() const = 0;
};

// Reads a regular file again with pread, from `start` (where the input began) to its end;
// Next throws std::runtime_error when the file cannot be read.
class FileBytes : public InputBytes {
public:
    FileBytes(int fd, qint64 start);
    void Rewind() override;
    QByteArrayView Next() override;
    bool Whole() const override { return true; }

private:
    int fd_;
    qint64 start_;
    qint64 at_;
    QByteArray buffer_;
};

// The start of an input that cannot be read again (a pipe, a terminal), kept as it is read.
class HeldBytes : public InputBytes {
public:
    static constexpr qsizetype kLimit = 64 * 1024;

    // Keeps what fits under the limit.
    void Keep(QByteArrayView bytes);
    // The input ended, so the bytes kept are the whole of it if they fit.
    void End() { ended_ = true; }

    void Rewind() override { given_ = false; }
    QByteArrayView Next() override;
    bool Whole() const override { return ended_ && !overflowed_; }

private:
    QByteArray held_;
    bool overflowed_ = false;
    bool ended_ = false;
    bool given_ = false;
};

// The charset to try for an input that is not valid in `charset`: UTF-8 when the input
// is UTF-8 text, else the Japanese legacy charset the window would read it in
// (charset::JapaneseLegacyCharsetOf: CP932 for a Windows file). Only a charset in which
// the whole input (or as much of it as is at hand) decodes, which reads it as more than
// ASCII, and which is not `charset` itself. Never a single-byte charset, which would
// decode anything, and never a guess the window would not make: following the hint
// must not read the text differently from the window.
std::optional<QByteArray> CharsetHint(InputBytes& input, const QByteArray& charset);

}  // namespace cli
