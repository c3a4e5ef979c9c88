#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct uchardet;

namespace charset {

// What the detector needs of a text: a sample, not a whole large file.
inline constexpr qsizetype kDetectorSample = 1024 * 1024;

// What the system's charset detector (uchardet) takes some bytes to be, fed in pieces.
class CharsetDetector {
public:
    CharsetDetector();
    ~CharsetDetector();
    CharsetDetector(const CharsetDetector&) = delete;
    CharsetDetector& operator=(const CharsetDetector&) = delete;

    void Feed(QByteArrayView bytes);
    // The detector's name for the charset ("SHIFT_JIS", "EUC-JP", "WINDOWS-1252" ...), or
    // empty when it has none.
    QByteArray Finish();

private:
    ::uchardet* detector_;
};

// The detector's name for these bytes, or empty.
QByteArray DetectCharset(QByteArrayView bytes);

}  // namespace charset
