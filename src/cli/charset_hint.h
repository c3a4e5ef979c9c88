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

// What an input that is not valid in `charset` looks like: the name the charset detector
// gives it, when the input, or as much of it as is at hand, is valid text in that
// charset. Nothing when the detector names nothing, names `charset`, or names a charset
// the input is not valid in.
std::optional<QByteArray> CharsetHint(InputBytes& input, const QByteArray& charset);

}  // namespace cli
