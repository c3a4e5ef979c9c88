#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace textfile {

// The Japanese legacy charsets, by the system's names, in the order of preference: what
// Windows writes, then the older Unix systems' two.
QList<QByteArray> JapaneseLegacyCharsets();

// Of the charsets in which a whole file decodes, the one to read it in: the only one; of
// several, the one the detector named (its SHIFT_JIS is Windows' CP932, the superset
// Windows writes), else the first. Nothing when there is no candidate.
std::optional<QByteArray> ChooseLegacyCharset(const QList<QByteArray>& candidates, QByteArrayView detected);

// The Japanese legacy charset that these bytes, which have no mark, are in: one of
// JapaneseLegacyCharsets() in which they decode whole, chosen by ChooseLegacyCharset.
std::optional<QByteArray> JapaneseLegacyCharsetOf(QByteArrayView bytes);

}  // namespace textfile
