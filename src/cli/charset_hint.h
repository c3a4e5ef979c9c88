#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace cli {

// The start of an input that cannot be read again (a pipe, a terminal), kept as it is read,
// for the hint that a decoding error may need.
class HeldBytes {
public:
    static constexpr qsizetype kLimit = 64 * 1024;

    // Keeps what fits under the limit.
    void Keep(QByteArrayView bytes);
    // The input ended, so the bytes kept are the whole of it if they fit.
    void End() { ended_ = true; }

    QByteArrayView bytes() const { return held_; }
    bool whole() const { return ended_ && !overflowed_; }

private:
    QByteArray held_;
    bool overflowed_ = false;
    bool ended_ = false;
};

// The charset to suggest for an input that is not valid in `failed`, as the window would
// read it (charset::CharsetHint under the locale's charset): a regular file `fd` is read
// again whole with pread, from `start` where the input began; any other input (start -1)
// is judged on what `held` kept of it. Nothing when the input cannot be read again or
// does not fit in memory: the error itself still says what is wrong.
std::optional<QByteArray> InputCharsetHint(int fd, qint64 start, const HeldBytes& held, const QByteArray& failed);

}  // namespace cli
