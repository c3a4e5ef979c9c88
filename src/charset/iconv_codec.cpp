#include "charset/iconv_codec.h"

#include "iconv_converters.h"

#include <QList>
#include <QtGlobal>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace charset {

namespace {

// QString's own units, so that nothing is swapped after the conversion.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* kUtf16 = "UTF-16LE";
#else
constexpr const char* kUtf16 = "UTF-16BE";
#endif

bool Opened(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

// iconv_open's failure: 0 when it does not know the pair, else the system's reason.
// glibc says EINVAL also when it cannot load the converter's module for want of a
// descriptor, so a spare descriptor is looked for before the name is blamed.
int OpenFailure(int error) {
    if (error != EINVAL) return error;
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0) return errno == EMFILE || errno == ENFILE ? errno : 0;
    ::close(probe);
    return 0;
}

// Callers pass only names that IconvKnows, so a failure here is most likely a lack of
// resources (descriptors, memory), which is the system's and reported as such.
iconv_t Open(const char* to, const char* from) {
    const iconv_t cd = ::iconv_open(to, from);
    if (Opened(cd)) return cd;
    if (const int error = OpenFailure(errno))
        throw std::system_error(error, std::generic_category(), std::string("iconv_open ") + from + " to " + to);
    throw std::invalid_argument(std::string("no converter from ") + from + " to " + to);
}

// A suffix such as //TRANSLIT or //IGNORE asks the converter to substitute or drop
// characters, which this program never does: such a name is not a character set here.
// glibc drops blanks around a suffix and folds its case, so both are ignored here too
// (and blanks inside it, which refuses a little more than glibc would obey).
bool HasErrorHandler(QByteArrayView charset) {
    const QList<QByteArray> parts = NormalizedCharsetName(charset).replace(',', '/').split('/');
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i] == "TRANSLIT" || parts[i] == "IGNORE") return true;
    return false;
}

}  // namespace

QByteArray NormalizedCharsetName(QByteArrayView charset) {
    QByteArray name;
    for (char c : charset)
        if (!std::isspace(static_cast<unsigned char>(c))) name += char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool IsBlankCharsetName(QByteArrayView charset) {
    return NormalizedCharsetName(charset).split('/').constFirst().isEmpty();
}

bool IconvKnows(const QByteArray& charset) {
    if (IsBlankCharsetName(charset) || HasErrorHandler(charset)) return false;
    for (const auto& [to, from] : {std::pair(kUtf16, charset.constData()), std::pair(charset.constData(), kUtf16)}) {
        const iconv_t cd = ::iconv_open(to, from);
        if (!Opened(cd)) {
            if (const int error = OpenFailure(errno))
                throw std::system_error(error, std::generic_category(), std::string("iconv_open ") + from);
            return false;
        }
        ::iconv_close(cd);
    }
    return true;
}

IconvDecoder::IconvDecoder(const QByteArray& charset) : cd_(Open(kUtf16, charset.constData())) {}

IconvDecoder::~IconvDecoder() { ::iconv_close(cd_); }

IconvDecoder::Result IconvDecoder::Decode(QByteArrayView bytes, QString& out) {
    // An empty view may have no data pointer, which iconv takes as a request to reset.
    if (bytes.isEmpty()) return {0, Status::Done};
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = std::size_t(bytes.size());
    qsizetype filled = out.size();
    // One unit a byte is enough for nearly every character set; a few give more.
    out.resize(filled + bytes.size() + 16);
    for (;;) {
        char* to = reinterpret_cast<char*>(out.data() + filled);
        std::size_t toLeft = std::size_t(out.size() - filled) * 2;
        const std::size_t converted = ::iconv(cd_, &in, &inLeft, &to, &toLeft);
        const int error = errno;
        filled = out.size() - qsizetype(toLeft / 2);
        if (converted == std::size_t(-1) && error == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        out.resize(filled);
        const qsizetype consumed = bytes.size() - qsizetype(inLeft);
        if (converted != std::size_t(-1)) return {consumed, Status::Done};
        return {consumed, error == EINVAL ? Status::Incomplete : Status::Invalid};
    }
}

void IconvDecoder::Finish(QString& out) {
    // A held letter with the marks already joined to it: a few units at most.
    char16_t buffer[32];
    char* to = reinterpret_cast<char*>(buffer);
    std::size_t toLeft = sizeof buffer;
    ::iconv(cd_, nullptr, nullptr, &to, &toLeft);
    out.append(QStringView(buffer, qsizetype((sizeof buffer - toLeft) / 2)));
}

IconvEncoder::IconvEncoder(const QByteArray& charset) : cd_(Open(charset.constData(), kUtf16)) {}

IconvEncoder::~IconvEncoder() { ::iconv_close(cd_); }

IconvEncoder::Result IconvEncoder::Encode(QStringView text, QByteArray& out) {
    // An empty view may have no data pointer, which iconv takes as a request to reset (and
    // UTF-16 would write its mark again).
    if (text.isEmpty()) return {0, true};
    char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text.utf16()));
    std::size_t inLeft = std::size_t(text.size()) * 2;
    qsizetype filled = out.size();
    out.resize(filled + 2 * text.size() + 16);
    for (;;) {
        char* to = out.data() + filled;
        std::size_t toLeft = std::size_t(out.size() - filled);
        const std::size_t converted = ::iconv(cd_, &in, &inLeft, &to, &toLeft);
        const int error = errno;
        filled = out.size() - qsizetype(toLeft);
        if (converted == std::size_t(-1) && error == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        out.resize(filled);
        // EILSEQ: a character the charset lacks, or an unpaired surrogate; EINVAL: a high
        // surrogate at the end.
        return {text.size() - qsizetype(inLeft / 2), converted != std::size_t(-1)};
    }
}

void IconvEncoder::Finish(QByteArray& out) {
    char buffer[64];
    char* to = buffer;
    std::size_t toLeft = sizeof buffer;
    ::iconv(cd_, nullptr, nullptr, &to, &toLeft);
    out.append(buffer, qsizetype(sizeof buffer - toLeft));
}

}  // namespace charset
