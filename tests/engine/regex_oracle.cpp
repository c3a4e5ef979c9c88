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

// "$" of the rules is the end of the whole input, which PCRE spells \z.
Pass MakePass(const QString& list, QChar brow) {
    return {QRegularExpression("(" + list + ")(\\z|(?=[^" + kSmallKana + "]))"), QStringLiteral("\\1") + brow};
}

// Compiled once: the oracle runs on hundreds of thousands of texts.
const std::vector<Pass>& Passes() {
    static const std::vector<Pass> passes = [] {
        std::vector<Pass> p;
        for (const Row& row : kRows) p.push_back(MakePass(row.hiraganaList, row.brow));
        for (const Row& row : kRows)
            p.push_back(MakePass(ToKatakana(row.hiraganaList), QChar(row.brow.unicode() + 0x60)));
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

QString TranslateBJ(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("([ぁ-んーァ-ヴー])[ばびぶべぼバビブベボ]"));
    return QString(text).replace(pattern, QStringLiteral("\\1"));
}

}  // namespace oracle
