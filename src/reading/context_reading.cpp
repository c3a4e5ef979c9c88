#include "context_reading.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace reading {

namespace {

// Kanji whose common reading, standing alone as a noun, is not the one the dictionary's
// costs choose for them: IPADIC ranks an old, literary or special reading first for these
// (行 くだり, 獣 しし, 負 まけ, 土 ど as in 土曜), UniDic the formal わたくし for 私 and the
// Sino-Japanese readings of compounds for 海 and 風. Each
// takes its reading here only where the dictionary has it as an entry of its own.
struct Usual {
    std::u16string_view surface;
    std::u16string_view reading;
};
constexpr Usual kUsualReadings[] = {
    {u"行", u"ぎょう"}, {u"獣", u"けもの"}, {u"負", u"ふ"}, {u"土", u"つち"}, {u"版", u"はん"},
    {u"歩", u"ほ"}, {u"殿", u"との"}, {u"民", u"たみ"}, {u"戦", u"いくさ"}, {u"琴", u"こと"},
    {u"甲", u"こう"}, {u"異", u"い"}, {u"碑", u"ひ"}, {u"経", u"きょう"}, {u"茸", u"きのこ"},
    {u"葛", u"くず"}, {u"虚", u"きょ"}, {u"詞", u"し"}, {u"語", u"ご"}, {u"辺", u"へん"},
    {u"邸", u"てい"}, {u"隙", u"すき"}, {u"雄", u"おす"}, {u"勇", u"ゆう"}, {u"厄", u"やく"},
    {u"輩", u"やから"}, {u"鋸", u"のこぎり"}, {u"造", u"ぞう"}, {u"私", u"わたし"}, {u"海", u"うみ"},
    {u"風", u"かぜ"}, {u"大文字", u"おおもじ"}, {u"土器", u"どき"},
};

class Sentence {
public:
    Sentence(std::u16string_view text, std::vector<Morpheme>& morphemes, const EntriesOf& entriesOf)
        : text_(text), m_(morphemes), entriesOf_(entriesOf) {}

    std::size_t size() const { return m_.size(); }
    std::u16string_view surface(std::size_t i) const {
        return i < m_.size() ? text_.substr(m_[i].start, m_[i].length) : std::u16string_view();
    }
    const Entry& entry(std::size_t i) const { return m_[i].entry; }
    // The morphemes before and after, nothing at the sentence's ends or across a gap in it.
    const Morpheme* before(std::size_t i) const {
        return i > 0 && m_[i - 1].end() == m_[i].start ? &m_[i - 1] : nullptr;
    }
    const Morpheme* after(std::size_t i) const {
        return i + 1 < m_.size() && m_[i + 1].start == m_[i].end() ? &m_[i + 1] : nullptr;
    }
    std::u16string_view surfaceOf(const Morpheme* m) const {
        return m ? text_.substr(m->start, m->length) : std::u16string_view();
    }

    // Takes the first of the dictionary's entries for morpheme i that `wanted` accepts.
    template <typename Wanted>
    bool choose(std::size_t i, Wanted&& wanted) {
        for (Entry& entry : entriesOf_(i))
            if (wanted(entry)) {
                if (entry.reading != m_[i].entry.reading) m_[i].entry = std::move(entry);
                return true;
            }
        return false;
    }
    bool chooseReading(std::size_t i, std::u16string_view reading) {
        return choose(i, [&](const Entry& e) { return e.reading == reading; });
    }

private:
    std::u16string_view text_;
    std::vector<Morpheme>& m_;
    const EntriesOf& entriesOf_;
};

bool OneOf(std::u16string_view s, std::initializer_list<std::u16string_view> choices) {
    return std::find(choices.begin(), choices.end(), s) != choices.end();
}

bool IsParticle(const Sentence& s, const Morpheme* m, std::initializer_list<std::u16string_view> which) {
    return m && (m->entry.part == Part::Particle || m->entry.part == Part::Auxiliary) && OneOf(s.surfaceOf(m), which);
}

// 間 after の, an adjective, a verb or この: the stretch between, あいだ (長い間, 編集して
// いる間は); ま and かん are for compounds and idioms the dictionary holds whole (間に合う,
// 居間, 束の間), or after a negation (知らない間に), where either is said.
void Between(Sentence& s, std::size_t i) {
    const Morpheme* before = s.before(i);
    if (!before || s.entry(i).reading == u"あいだ") return;
    const Entry& b = before->entry;
    const bool joins = (b.part == Part::Particle && s.surfaceOf(before) == u"の") || b.part == Part::Adnominal ||
                       ((b.part == Part::Adjective || b.part == Part::Verb || b.part == Part::Auxiliary) &&
                        b.attributive && !OneOf(s.surfaceOf(before), {u"ない", u"ぬ", u"ん"}));
    if (joins) s.chooseReading(i, u"あいだ");
}

// 他 before の, に, は, も or なら is ほか (他の人, 他に用がなければ); た is the formal
// word of compounds (他人, 自他).
void Other(Sentence& s, std::size_t i) {
    if (IsParticle(s, s.after(i), {u"の", u"に", u"は", u"も", u"なら", u"には", u"では", u"にも"}))
        s.chooseReading(i, u"ほか");
}

// 主 as the stem of 主な, 主に read where neither follows: the noun, ぬし (森の主).
void Master(Sentence& s, std::size_t i) {
    if (s.entry(i).part != Part::NounStem) return;
    if (IsParticle(s, s.after(i), {u"な", u"に", u"だ", u"で", u"なら", u"です"})) return;
    s.choose(i, [](const Entry& e) { return e.reading == u"ぬし" && e.part != Part::Suffix; });
}

// 我 before a particle is the pronoun われ (我は, 我に); わが is 我 before a noun (我が名).
void Self(Sentence& s, std::size_t i) {
    const Morpheme* after = s.after(i);
    const bool alone = !after || after->entry.part == Part::Symbol ||
                       IsParticle(s, after, {u"は", u"が", u"を", u"に", u"も", u"と", u"こそ", u"ら"}) ||
                       s.surfaceOf(after) == u"ら";
    if (alone) s.chooseReading(i, u"われ");
}

// 値 followed by a particle is a value, あたい (負の値を返す); the price, ね, is in the
// idioms 値が張る, 値を付ける.
void Value(Sentence& s, std::size_t i) {
    const Morpheme* after = s.after(i);
    if (s.entry(i).reading != u"ね" || !after || after->entry.part != Part::Particle) return;
    const std::u16string_view then = s.surfaceOf(s.after(i + 1));
    if (then.starts_with(u"張") || then.starts_with(u"付") || then.starts_with(u"つ")) return;
    s.choose(i, [](const Entry& e) { return e.reading == u"あたい" && e.part != Part::Suffix; });
}

// 頃 after a noun or a number is the suffix ごろ (1990年頃, 昼頃); after の, a verb or
// この, the noun ころ (子どもの頃).
void Time(Sentence& s, std::size_t i) {
    const Morpheme* before = s.before(i);
    if (!before) return;
    const bool joined = IsNominal(before->entry.part) && before->entry.part != Part::Pronoun;
    s.chooseReading(i, joined ? u"ごろ" : u"ころ");
}

// 何 before か, が, を, も is なに (何かが, 何も言わずに); なん is said before だ, の, で.
void What(Sentence& s, std::size_t i) {
    if (IsParticle(s, s.after(i), {u"か", u"が", u"を", u"も", u"から", u"より", u"かしら", u"かを", u"かが"}))
        s.choose(i, [](const Entry& e) { return e.reading == u"なに" && e.part != Part::Numeral; });
}

// 金 before a particle other than の is money, かね (金なら出す, 金がない); きん, gold,
// stands in compounds and before の (金の指輪).
void Money(Sentence& s, std::size_t i) {
    if (IsParticle(s, s.after(i), {u"が", u"を", u"は", u"も", u"なら", u"さえ", u"しか", u"だけ", u"で"}))
        s.choose(i, [](const Entry& e) { return e.reading == u"かね" && e.part == Part::Noun; });
}

// 今日では: nowadays, こんにち.
void Nowadays(Sentence& s, std::size_t i) {
    if (IsParticle(s, s.after(i), {u"で"}) && IsParticle(s, s.after(i + 1), {u"は"})) s.chooseReading(i, u"こんにち");
}

// A noun standing alone, or after a prefix (各行 かくぎょう): after a noun it is part of a
// compound the dictionary reads in pieces (最新版 ばん), and a verb's or an adjective's
// reading is another word.
void Usually(Sentence& s, std::size_t i, std::u16string_view reading) {
    const Entry& e = s.entry(i);
    if (e.reading == reading || (e.part != Part::Noun && e.part != Part::ProperNoun && e.part != Part::Pronoun)) return;
    if (const Morpheme* before = s.before(i); before && IsNominal(before->entry.part) && before->entry.part != Part::Prefix)
        return;
    s.choose(i, [&](const Entry& o) {
        return o.reading == reading && (o.part == Part::Noun || o.part == Part::ProperNoun || o.part == Part::Pronoun);
    });
}

// The lemma's own form for one that drops the end of its reading, said rather than
// written: 本当 ほんと → ほんとう, 格好 かっこ → かっこう.
void Written(Sentence& s, std::size_t i) {
    const Entry& e = s.entry(i);
    if (Inflects(e.part) || e.lemmaReading.size() <= e.reading.size() || !e.lemmaReading.starts_with(e.reading)) return;
    const std::u16string lemma = e.lemma;
    const std::u16string reading = e.lemmaReading;
    s.choose(i, [&](const Entry& o) { return o.lemma == lemma && o.reading == reading && o.initial == InitialChange::None; });
}

// The kana a voiced one is the voiced form of: が → か, ぱ → は; nothing for any other.
char16_t Unvoiced(char16_t u) {
    if ((u >= u'が' && u <= u'ぢ') || (u >= u'づ' && u <= u'ど')) return (u - u'か') % 2 == 1 ? char16_t(u - 1) : 0;
    if (u >= u'ば' && u <= u'ぽ') {
        const int step = (u - u'は') % 3;
        return step == 0 ? 0 : char16_t(u - step);
    }
    return 0;
}

// A compound's voiced or half-voiced form (川 がわ, 揃え ぞろえ, 分 ぷん) where no noun
// precedes it to join: the same word with its own first sound (川の流れ かわ, 空白を揃え
// そろえ), where the dictionary has it. A dictionary that does not mark such forms (IPADIC)
// is taken at its word only for verbs: among nouns, two readings that differ in their
// first sound are often two words (誰 だれ and たれ).
void Unjoined(Sentence& s, std::size_t i) {
    const Entry& e = s.entry(i);
    const char16_t plain = Inflects(e.part) ? Unvoiced(e.reading.front()) : 0;
    if (e.initial == InitialChange::None && !plain) return;
    if (const Morpheme* before = s.before(i); before && IsNominal(before->entry.part)) return;
    const Entry chosen = e;
    s.choose(i, [&](const Entry& o) {
        if (o.part != chosen.part || o.lemma != chosen.lemma) return false;
        if (chosen.initial != InitialChange::None) return o.initial == InitialChange::None;
        return o.reading.size() == chosen.reading.size() && o.reading.front() == plain &&
               std::u16string_view(o.reading).substr(1) == std::u16string_view(chosen.reading).substr(1);
    });
}

// 上 after の, a verb or この is the noun うえ (机の上, その上で); じょう is the suffix of
// 理論上.
void Above(Sentence& s, std::size_t i) {
    const Morpheme* before = s.before(i);
    if (!before) return;
    const Entry& b = before->entry;
    if ((b.part == Part::Particle && s.surfaceOf(before) == u"の") || b.part == Part::Adnominal ||
        ((b.part == Part::Verb || b.part == Part::Auxiliary) && b.attributive))
        s.chooseReading(i, u"うえ");
}

}  // namespace

void ChooseReadings(std::u16string_view text, std::vector<Morpheme>& morphemes, const EntriesOf& entriesOf) {
    Sentence s(text, morphemes, entriesOf);
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.entry(i).reading.empty()) continue;
        const std::u16string_view surface = s.surface(i);
        if (!s.entry(i).lemma.empty()) Written(s, i);
        Unjoined(s, i);
        if (surface == u"間") Between(s, i);
        else if (surface == u"他") Other(s, i);
        else if (surface == u"主") Master(s, i);
        else if (surface == u"我") Self(s, i);
        else if (surface == u"値") Value(s, i);
        else if (surface == u"頃") Time(s, i);
        else if (surface == u"何") What(s, i);
        else if (surface == u"金") Money(s, i);
        else if (surface == u"今日") Nowadays(s, i);
        else if (surface == u"上") Above(s, i);
        else if (surface == u"同じ") s.chooseReading(i, u"おなじ");  // not the verb 同じる
        else
            for (const Usual& usual : kUsualReadings)
                if (surface == usual.surface) Usually(s, i, usual.reading);
    }
}

}  // namespace reading
