#pragma once

#include "charset/decode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace charset {

// How Japanese a reading of some bytes looks: its characters beyond ASCII, counted by
// what they say of it. Pieces may split the text anywhere but inside a surrogate pair.
class JapaneseEvidence {
public:
    qsizetype kana = 0;                 // hiragana and full-width katakana
    qsizetype commonKanji = 0;          // JIS X 0208's first level: the kanji of everyday text
    qsizetype otherKanji = 0;           // every other kanji: rare ones, and what other text becomes
    qsizetype punctuation = 0;          // Japanese punctuation and full-width forms
    qsizetype windowsOnly = 0;          // what only CP932 holds: NEC's and IBM's characters (①, ㈱, 髙)
    qsizetype halfwidthKana = 0;        // ｱ-ﾝ: what single bytes of other charsets become in CP932
    qsizetype lonelyHalfwidthKana = 0;  // of those, each standing alone between other characters
    qsizetype oddNeighbours = 0;        // a small kana with no kana before it, a small tsu before a kanji
    qsizetype controls = 0;             // NUL, C1 controls: no Japanese text holds them
    qsizetype privateUse = 0;
    qsizetype otherLetters = 0;         // of scripts that Japanese text does not use

    void Add(QStringView piece);
    // The text ends: a half-width katakana last of all may stand alone.
    void Finish();

private:
    quint8 before_ = 0;  // the kinds of the two characters before the next one
    quint8 last_ = 0;
};

JapaneseEvidence EvidenceOf(QStringView text);

// Whether a text decoded in `charset` reads as Japanese, given the detector's (uchardet's)
// name for its bytes. uchardet 0.0.7 gives no confidence, only a name, and names another
// language's multi-byte charset (Chinese, Korean, UTF-16, UTF-32) only on the evidence of
// many characters: that verdict always counts; what it names as this very charset may hold
// half-width katakana and Windows' user-defined characters. Otherwise the text weighs:
// Japanese characters (kana, common kanji, Japanese punctuation, CP932's own characters)
// against what mojibake is made of (half-width katakana alone among other characters,
// private use, letters of other scripts, kana and CP932's characters where no Japanese
// text has them), at most one such in twenty; and rare kanji, which other charsets' text
// becomes, must not outnumber the Japanese ones. Kanji alone are Japanese in CP932 and
// ISO-2022-JP, not in EUC-JP, where Korean and Chinese text reads so too. No NUL or C1
// control is ever Japanese.
bool ReadsAsJapanese(const JapaneseEvidence& evidence, QByteArrayView charset, QByteArrayView detected);

struct LegacyReading {
    QByteArray charset;
    JapaneseEvidence evidence;
};

// Of the readings in which the whole text decodes, those that read as Japanese, best first:
// the one the detector named, then the one with more Japanese characters, then CP932,
// EUC-JP, ISO-2022-JP. A reading that does not read as Japanese is never taken.
QList<QByteArray> RankLegacyReadings(const QList<LegacyReading>& readings, QByteArrayView detected);

// Bytes without a mark, read in the Japanese legacy charset they read as Japanese in.
struct LegacyText {
    QByteArray charset;
    QString text;  // with Keep::Text
};

// Decodes the bytes in the Japanese legacy charset they read as Japanese in; nothing when
// there is none. ISO-2022-JP is a candidate only when the bytes hold its escape sequences.
// A large text is decoded once: the candidates are ranked on a sample and decoded whole
// only in that order, until one holds throughout and still reads as Japanese whole.
std::optional<LegacyText> DecodeJapaneseLegacy(QByteArrayView bytes, Keep keep = Keep::Text);

// Whether the bytes designate a JIS X 0208 set the way ISO-2022-JP does (ESC $ B, ESC $ @).
bool HasJisEscape(QByteArrayView bytes);

}  // namespace charset
