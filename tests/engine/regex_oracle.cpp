#include "regex_oracle.h"

#include <QRegularExpression>

#include <vector>

namespace oracle {

namespace {

const QString kSmallKana = QStringLiteral("ぁぃぅぇぉゃゅょゎァィゥェォャュョヮ");

struct Row {
    QString hiraganaList;
    QChar brow;
};

const Row kRows[] = {
    {QStringLiteral("あ|か|が|さ|ざ|た|だ|な|は|ば|ぱ|ま|や|ら|わ|ぁ|ゃ|ゎ"), u'ば'},
    {QStringLiteral("い|き|ぎ|し|じ|ち|ぢ|に|ひ|び|ぴ|み|ぃ|り"), u'び'},
    {QStringLiteral("う|く|ぐ|す|ず|つ|づ|ぬ|ふ|ぶ|ぷ|む|ゆ|る|ん|ぅ|ゅ"), u'ぶ'},
    {QStringLiteral("え|け|げ|せ|ぜ|て|で|ね|へ|べ|ぺ|め|ぇ|れ"), u'べ'},
    {QStringLiteral("お|こ|ご|そ|ぞ|と|ど|の|ほ|ぼ|ぽ|も|よ|ろ|を|ぉ|ょ"), u'ぼ'},
};

QString ToKatakana(QString s) {
    for (QChar& c : s)
        if (c >= QChar(0x3041) && c <= QChar(0x3096)) c = QChar(c.unicode() + 0x60);
    return s;
}

struct Pass {
    QRegularExpression pattern;
    QString replacement;
};

// A kana that a voicing mark right after it turns into one outside the table (ゔ, ヴ, ヷ,
// ヺ) takes no insertion then.
QString Voiceless(QString list, const QString& kana) {
    for (QChar c : kana) list.replace(c, QString(c) + QStringLiteral("(?!\\x{3099})"));
    return list;
}

// "$" of the rules is the end of the whole input, which PCRE spells \z. A kana's combining
// marks go with it: the insertion comes after them, and what follows them decides.
Pass MakePass(const QString& list, QChar brow) {
    return {QRegularExpression("(" + list + ")(\\p{Mn}*+)(\\z|(?=[^" + kSmallKana + "]))"),
            QStringLiteral("\\1\\2") + brow};
}

// Compiled once: the oracle runs on hundreds of thousands of texts.
const std::vector<Pass>& Passes() {
    static const std::vector<Pass> passes = [] {
        std::vector<Pass> p;
        for (const Row& row : kRows) p.push_back(MakePass(Voiceless(row.hiraganaList, QStringLiteral("う")), row.brow));
        for (const Row& row : kRows)
            p.push_back(MakePass(Voiceless(ToKatakana(row.hiraganaList), QStringLiteral("ウワヲ")),
                                 QChar(row.brow.unicode() + 0x60)));
        return p;
    }();
    return passes;
}

}  // namespace

QString TranslateJB(const QString& text) {
    QString current = text;
    for (const Pass& pass : Passes()) current.replace(pass.pattern, pass.replacement);
    return current;
}

// A kana with its marks (but ゔ, ヷ, ヸ, ヹ, ヺ written with a voicing mark), then a b-row
// kana, precomposed or decomposed, without marks of its own.
QString TranslateBJ(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("((?:(?![うワヰヱヲ]\\x{3099})[ぁ-んーァ-ヴー])\\p{Mn}*+)"
                       "(?:[ばびぶべぼバビブベボ]|[はひふへほハヒフヘホ]\\x{3099})(?!\\p{Mn})"));
    return QString(text).replace(pattern, QStringLiteral("\\1"));
}

}  // namespace oracle
