#include "legacy_charset.h"

#include "charset_detector.h"
#include "decode.h"

namespace textfile {

namespace {

bool SameCharset(const QByteArray& candidate, const QByteArray& detected) {
    if (candidate.compare(detected, Qt::CaseInsensitive) == 0) return true;
    return candidate == "CP932" && (detected == "SHIFT_JIS" || detected == "WINDOWS-31J");
}

}  // namespace

QList<QByteArray> JapaneseLegacyCharsets() { return {"CP932", "EUC-JP", "ISO-2022-JP"}; }

std::optional<QByteArray> ChooseLegacyCharset(const QList<QByteArray>& candidates, QByteArrayView detected) {
    if (candidates.isEmpty()) return std::nullopt;
    const QByteArray name = detected.toByteArray().toUpper();
    for (const QByteArray& candidate : candidates)
        if (SameCharset(candidate, name)) return candidate;
    return candidates.front();
}

std::optional<QByteArray> JapaneseLegacyCharsetOf(QByteArrayView bytes) {
    QList<QByteArray> candidates;
    for (const QByteArray& charset : JapaneseLegacyCharsets())
        if (DecodesWhole(bytes, charset)) candidates << charset;
    // The detector alone is not enough: on a short text it may name a charset in which the
    // file does not even decode.
    if (candidates.size() < 2) return ChooseLegacyCharset(candidates, {});
    return ChooseLegacyCharset(candidates, DetectCharset(bytes.first(std::min(bytes.size(), kDetectorSample))));
}

}  // namespace textfile
