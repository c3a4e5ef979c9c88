#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace charset {

// The Japanese legacy charsets, by the system's names: what Windows writes, then the older
// Unix systems' two.
QList<QByteArray> JapaneseLegacyCharsets();

// What tells Japanese text from other text that happens to decode in a Japanese charset.
struct JapaneseTraits {
    qsizetype kana = 0;                 // hiragana and full-width katakana
    qsizetype kanji = 0;
    qsizetype symbols = 0;              // Japanese punctuation, full-width forms, ① and the like
    qsizetype halfwidthKana = 0;        // ｱ-ﾝ: what single bytes of other charsets become in CP932
    qsizetype lonelyHalfwidthKana = 0;  // of those, each standing alone between other characters
    qsizetype controls = 0;             // NUL, C1 controls: no Japanese text holds them
    qsizetype privateUse = 0;
};

JapaneseTraits TraitsOf(QStringView text);

// Whether a text decoded in `charset` reads as Japanese, given the detector's (uchardet's)
// name for its bytes: no NUL or C1 control in it, no half-width katakana standing alone
// among Japanese characters, and the detector does not name the charset of another
// language. Then: what the detector names as this very charset is Japanese when it holds
// any Japanese character (half-width katakana and private use included); else it needs
// kana, or kanji or Japanese symbols with neither half-width katakana nor private use, and
// no single-byte or UTF-8 verdict of the detector. On a short text that verdict is the
// detector's fallback, which kana outweigh; a Chinese, Korean, UTF-16 or UTF-32 verdict
// always counts (a UTF-8 text damaged in the middle is told by its lone half-width
// katakana instead).
bool ReadsAsJapanese(const JapaneseTraits& traits, QByteArrayView charset, QByteArrayView detected);

struct LegacyReading {
    QByteArray charset;
    JapaneseTraits traits;
};

// Of the readings in which the whole text decodes, those that read as Japanese, best first:
// the one the detector named, then the one with more Japanese characters (kana, kanji,
// symbols), then in the order of JapaneseLegacyCharsets(). Not a default order: a reading
// that does not read as Japanese is never taken.
QList<QByteArray> RankLegacyReadings(const QList<LegacyReading>& readings, QByteArrayView detected);

// Bytes without a mark, read in the Japanese legacy charset they read as Japanese in.
struct LegacyText {
    QByteArray charset;
    QString text;
};

// Decodes the bytes in the Japanese legacy charset they read as Japanese in (see
// ReadsAsJapanese, RankLegacyReadings); nothing when there is none. ISO-2022-JP is a
// candidate only when the bytes hold its escape sequences. A large text is decoded once:
// the candidates are ranked on a sample and decoded whole only in that order, until one
// holds throughout.
std::optional<LegacyText> DecodeJapaneseLegacy(QByteArrayView bytes);

// The Japanese legacy charset that the window would read these bytes, which have no mark,
// in: as DecodeJapaneseLegacy, without keeping the text.
std::optional<QByteArray> JapaneseLegacyCharsetOf(QByteArrayView bytes);

// Whether the bytes designate a JIS X 0208 set the way ISO-2022-JP does (ESC $ B, ESC $ @).
bool HasJisEscape(QByteArrayView bytes);

}  // namespace charset
