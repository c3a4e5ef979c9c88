/*
 * Feeds bytes to one uchardet handle per object; Finish ends the data before asking for the name.
 */
#include "charset_detector.h"

#include <uchardet.h>

#include <new>

namespace charset {

CharsetDetector::CharsetDetector() : detector_(uchardet_new()) {
    if (!detector_) throw std::bad_alloc();
}

CharsetDetector::~CharsetDetector() { uchardet_delete(detector_); }

void CharsetDetector::Feed(QByteArrayView bytes) {
    if (uchardet_handle_data(detector_, bytes.data(), std::size_t(bytes.size())) != 0) throw std::bad_alloc();
}

QByteArray CharsetDetector::Finish() {
    uchardet_data_end(detector_);
    // Copies the name: uchardet owns the string, and DetectCharset destroys its detector on
    // return.
    return QByteArray(uchardet_get_charset(detector_));
}

QByteArray DetectCharset(QByteArrayView bytes) {
    CharsetDetector detector;
    detector.Feed(bytes);
    return detector.Finish();
}

}  // namespace charset
