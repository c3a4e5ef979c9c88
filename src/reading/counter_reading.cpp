#include "counter_reading.h"

#include "morpheme_reading.h"

#include <algorithm>
#include <array>
#include <optional>

namespace reading {

namespace {

// How a number ends as it is said, which decides the sound of what follows it.
enum class Tail {
    Ichi,    // いち: いっ before counters in か, さ, た and は rows
    Roku,    // ろく: ろっ before か and は rows
    Hachi,   // はち: はっ before か, さ, た and は rows
    Juu,     // じゅう: じゅっ before か, さ, た and は rows
    Hyaku,   // ひゃく: ひゃっ before か and は rows
    Nasal,   // さん, なん, せん, まん: the counter may be voiced (さんぼん, さんがい)
    Yon,     // よん: only ふん changes (よんぷん)
    Plain,   // に, ご, なな, きゅう, れい, おく, ちょう: nothing changes
};

enum class Voicing { None, Voiced, SemiVoiced };

// People and days have words of their own for some numbers; native counters take the
// native numbers for one to three (一晩 ひとばん, 三桁 みけた).
enum class Kind { Plain, People, Days, Native };

struct Counter {
    std::u16string_view surface;
    std::u16string_view reading;
    Voicing afterNasal = Voicing::None;  // after さん, なん, せん, まん
    bool semiVoicedAfterYon = false;      // よんぷん
    std::u16string_view four = {};        // 4 said otherwise before it: よじ, しがつ
    std::u16string_view seven = {};       // しちじ
    std::u16string_view nine = {};        // くじ
    Kind kind = Kind::Plain;
};

constexpr Voicing V = Voicing::Voiced;
constexpr Voicing P = Voicing::SemiVoiced;

// Sino-Japanese counters. Those in the か, さ, た and は rows take the small っ of いち,
// はち, じゅう (and of ろく, ひゃく in the か and は rows) and the は row turns into ぱ;
// after a nasal each is voiced as the language has settled it.
const Counter kCounters[] = {
    {u"本", u"ほん", V}, {u"杯", u"はい", V}, {u"匹", u"ひき", V},
    {u"分", u"ふん", P, true}, {u"版", u"はん", P}, {u"泊", u"はく", P}, {u"発", u"はつ", P},
    {u"品", u"ひん", P}, {u"票", u"ひょう", P}, {u"編", u"へん", P}, {u"歩", u"ほ", P},
    {u"回", u"かい"}, {u"階", u"かい", V}, {u"個", u"こ"}, {u"件", u"けん"}, {u"軒", u"けん", V},
    {u"曲", u"きょく"}, {u"巻", u"かん"}, {u"課", u"か"}, {u"期", u"き"}, {u"校", u"こう"},
    {u"か月", u"かげつ"}, {u"ヶ月", u"かげつ"}, {u"ヵ月", u"かげつ"}, {u"カ月", u"かげつ"},
    {u"ケ月", u"かげつ"}, {u"箇月", u"かげつ"}, {u"か所", u"かしょ"}, {u"ヶ所", u"かしょ"},
    {u"カ所", u"かしょ"}, {u"箇所", u"かしょ"},
    {u"歳", u"さい"}, {u"才", u"さい"}, {u"冊", u"さつ"}, {u"週", u"しゅう"}, {u"足", u"そく", V},
    {u"章", u"しょう"}, {u"種類", u"しゅるい"}, {u"隻", u"せき"},
    {u"頭", u"とう"}, {u"通", u"つう"}, {u"点", u"てん"}, {u"着", u"ちゃく"},
    {u"月", u"がつ", Voicing::None, false, u"し", u"しち", u"く"},
    {u"時", u"じ", Voicing::None, false, u"よ", u"しち", u"く"},
    {u"人", u"にん", Voicing::None, false, u"よ", {}, {}, Kind::People},
    {u"日", u"にち", Voicing::None, false, {}, {}, {}, Kind::Days},
    {u"年", u"ねん", Voicing::None, false, u"よ"}, {u"円", u"えん", Voicing::None, false, u"よ"},
    {u"行", u"ぎょう"}, {u"台", u"だい"}, {u"枚", u"まい"}, {u"度", u"ど"}, {u"番", u"ばん"},
    {u"倍", u"ばい"}, {u"秒", u"びょう"}, {u"名", u"めい"}, {u"問", u"もん"}, {u"列", u"れつ"},
    {u"位", u"い"}, {u"代", u"だい"}, {u"号", u"ごう"}, {u"部", u"ぶ"}, {u"割", u"わり"},
    {u"世紀", u"せいき"}, {u"世代", u"せだい"}, {u"文字", u"もじ"}, {u"周", u"しゅう"}, {u"羽", u"わ"},
    {u"桁", u"けた", Voicing::None, false, {}, {}, {}, Kind::Native},
    {u"晩", u"ばん", Voicing::None, false, {}, {}, {}, Kind::Native},
    {u"通り", u"とおり", Voicing::None, false, {}, {}, {}, Kind::Native},
};

// 分 before の is a fraction: 三分の一 さんぶんのいち.
constexpr Counter kFraction{u"分", u"ぶん"};

// The units of a number said in kanji, read as counters of what comes before them.
constexpr Counter kTen{u"十", u"じゅう"};
constexpr Counter kHundred{u"百", u"ひゃく", V};
constexpr Counter kThousand{u"千", u"せん", V};
constexpr Counter kTenThousand{u"万", u"まん"};
constexpr Counter kHundredMillion{u"億", u"おく"};
constexpr Counter kTrillion{u"兆", u"ちょう"};

// What a counter may carry within its word: 3日間, 2人目, 1年生, 3日後, 2026年度.
struct Suffix {
    char16_t written;
    std::u16string_view reading;
};
constexpr Suffix kSuffixes[] = {{u'間', u"かん"}, {u'目', u"め"}, {u'後', u"ご"}, {u'生', u"せい"}, {u'度', u"ど"}};

constexpr std::array<std::u16string_view, 10> kDigitReadings{u"れい", u"いち", u"に", u"さん", u"よん",
                                                             u"ご", u"ろく", u"なな", u"はち", u"きゅう"};

// The days 2 to 10 and 20 have words of their own: the number's part, then か.
std::u16string_view DayNumber(long long value) {
    switch (value) {
    case 2: return u"ふつ";
    case 3: return u"みっ";
    case 4: return u"よっ";
    case 5: return u"いつ";
    case 6: return u"むい";
    case 7: return u"なの";
    case 8: return u"よう";
    case 9: return u"ここの";
    case 10: return u"とお";
    case 20: return u"はつ";
    default: return {};
    }
}

int AsciiDigit(char16_t u) {
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'０' && u <= u'９') return u - u'０';
    return -1;
}

int KanjiDigit(char16_t u) {
    switch (u) {
    case u'〇': case u'零': return 0;
    case u'一': return 1;
    case u'二': return 2;
    case u'三': return 3;
    case u'四': return 4;
    case u'五': return 5;
    case u'六': return 6;
    case u'七': return 7;
    case u'八': return 8;
    case u'九': return 9;
    default: return -1;
    }
}

const Counter* Unit(char16_t u) {
    switch (u) {
    case u'十': return &kTen;
    case u'百': return &kHundred;
    case u'千': return &kThousand;
    default: return nullptr;
    }
}

const Counter* BigUnit(char16_t u) {
    switch (u) {
    case u'万': return &kTenThousand;
    case u'億': return &kHundredMillion;
    case u'兆': return &kTrillion;
    default: return nullptr;
    }
}

bool IsSeparator(char16_t u) { return u == u',' || u == u'.' || u == u'，' || u == u'．'; }

// 何 and 数 stand for a number not said: 何人 なんにん, 数分 すうふん.
bool IsNumeral(char16_t u) {
    return AsciiDigit(u) >= 0 || KanjiDigit(u) >= 0 || Unit(u) || BigUnit(u) || u == u'何' || u == u'数';
}

Tail TailOfDigit(int digit) {
    switch (digit) {
    case 1: return Tail::Ichi;
    case 3: return Tail::Nasal;
    case 4: return Tail::Yon;
    case 6: return Tail::Roku;
    case 8: return Tail::Hachi;
    default: return Tail::Plain;
    }
}

bool IsHiraganaRow(char16_t u, char16_t first) {
    // a row's unvoiced kana: か き く け こ lie two apart, as do さ し す せ そ
    for (int k = 0; k < 5; ++k)
        if (u == first + 2 * k) return true;
    return false;
}

char16_t Row(char16_t u) {
    if (u == u'は' || u == u'ひ' || u == u'ふ' || u == u'へ' || u == u'ほ') return u'は';
    if (IsHiraganaRow(u, u'か')) return u'か';
    if (IsHiraganaRow(u, u'さ')) return u'さ';
    if (u == u'た' || u == u'ち' || u == u'つ' || u == u'て' || u == u'と') return u'た';
    return 0;
}

// One part of a number as written: a run of digits, or kanji said together (三百).
struct Part {
    std::size_t start = 0;
    std::size_t length = 0;
    std::u16string reading;  // empty for digits, which stay as written
};

// A number as said: its parts, and what decides the sound of what follows.
struct Number {
    std::vector<Part> parts;
    Tail tail = Tail::Plain;
    int units = 0;            // the last digit said alone (the 4 of 十四), else 0
    long long value = -1;     // -1: unknown (何, a decimal, too large)
    bool digits = false;      // any part is written in digits
};

// Joins a counter to a number: the sound changes of the number's last part (in `spoken`,
// when it is said in kanji) and of the counter's first kana. Returns the counter's reading.
std::u16string Join(Tail tail, const Counter& counter, std::u16string* spoken) {
    std::u16string reading(counter.reading);
    const char16_t row = Row(reading.front());
    const bool small = row == u'は' || row == u'か';  // ろく and ひゃく join only these
    bool geminate = false;
    switch (tail) {
    case Tail::Ichi: case Tail::Hachi: case Tail::Juu: geminate = row != 0; break;
    case Tail::Roku: case Tail::Hyaku: geminate = small; break;
    case Tail::Nasal:
        if (counter.afterNasal != Voicing::None) reading[0] = char16_t(reading[0] + (counter.afterNasal == V ? 1 : 2));
        break;
    case Tail::Yon:
        if (counter.semiVoicedAfterYon) reading[0] = char16_t(reading[0] + 2);
        break;
    case Tail::Plain: break;
    }
    if (geminate) {
        if (spoken && !spoken->empty()) spoken->back() = u'っ';
        if (row == u'は') reading[0] = char16_t(reading[0] + 2);
    }
    return reading;
}

std::optional<Number> ParseNumber(std::u16string_view text, std::size_t begin, std::size_t end);

// Kanji digits written one by one (二〇二六), said as the number they write: にせんにじゅうろく.
std::optional<Number> ParsePositional(std::u16string_view text, std::size_t begin, std::size_t end) {
    if (end - begin > 12) return std::nullopt;
    long long value = 0;
    for (std::size_t i = begin; i < end; ++i) value = value * 10 + KanjiDigit(text[i]);
    if (value == 0) return std::nullopt;  // 〇〇, a name left out
    static constexpr std::u16string_view kKanjiDigits = u"〇一二三四五六七八九";
    static constexpr std::u16string_view kUnits[] = {u"千", u"百", u"十"};
    static constexpr std::u16string_view kBig[] = {u"", u"万", u"億"};
    std::u16string kanji;
    int groupIndex = 0;
    for (long long rest = value; rest > 0; rest /= 10000, ++groupIndex) {
        const int group = int(rest % 10000);
        if (group == 0) continue;
        std::u16string part;
        int place = 1000;
        for (const std::u16string_view unit : kUnits) {
            const int d = group / place % 10;
            if (d > 1 || (d == 1 && place == 1000 && groupIndex > 0)) part += kKanjiDigits[d];  // 一千万
            if (d > 0) part += unit;
            place /= 10;
        }
        if (group % 10) part += kKanjiDigits[group % 10];
        kanji = part + std::u16string(kBig[groupIndex]) + kanji;
    }
    std::optional<Number> said = ParseNumber(kanji, 0, kanji.size());
    if (!said) return std::nullopt;
    std::u16string whole;
    for (const Part& part : said->parts) whole += part.reading;
    said->parts.assign(1, Part{begin, end - begin, whole});
    return said;
}

// Reads [begin, end) of `text`, all numeral characters, as a number. Nothing when its
// reading cannot be told from the text: 一二 (one or two), malformed kanji numbers.
std::optional<Number> ParseNumber(std::u16string_view text, std::size_t begin, std::size_t end) {
    // Kanji digits one after another without units are written digit by digit (二〇二六,
    // 一九九九) when one is 〇 or there are four; fewer are a range (一二本, 三四人) or a name
    // (一二三).
    const bool onlyDigits = std::all_of(text.begin() + begin, text.begin() + end, [](char16_t u) { return KanjiDigit(u) >= 0; });
    if (onlyDigits && end - begin >= 2) {
        const bool zero = std::any_of(text.begin() + begin, text.begin() + end, [](char16_t u) { return KanjiDigit(u) == 0; });
        if (end - begin < 4 && !zero) return std::nullopt;
        return ParsePositional(text, begin, end);
    }

    Number number;
    long long group = 0, total = 0;
    bool unknownValue = false;
    int lastUnit = 10000;      // the units of a group fall: 千, 百, 十
    bool bare = false;         // the last part is a number without a unit: 3, 五, 何
    long long lastBig = 1LL << 62;
    bool groupHasValue = false;
    std::u16string reading;    // of the kanji part being said, flushed into parts
    std::size_t readingStart = begin;
    auto flush = [&](std::size_t at) {
        if (at > readingStart && !reading.empty()) number.parts.push_back({readingStart, at - readingStart, reading});
        reading.clear();
        readingStart = at;
    };

    std::size_t i = begin;
    while (i < end) {
        const char16_t u = text[i];
        if (AsciiDigit(u) >= 0) {
            if (bare) return std::nullopt;
            flush(i);
            // Digits, with separators between them: only how they end is heard.
            std::size_t j = i;
            std::u16string digits;
            bool decimal = false;
            while (j < end && (AsciiDigit(text[j]) >= 0 ||
                               (IsSeparator(text[j]) && j + 1 < end && AsciiDigit(text[j + 1]) >= 0))) {
                if (AsciiDigit(text[j]) >= 0)
                    digits += char16_t(u'0' + AsciiDigit(text[j]));
                else if (text[j] == u'.' || text[j] == u'．')
                    decimal = true, digits.clear();  // read digit by digit after the point
                ++j;
            }
            number.parts.push_back({i, j - i, {}});
            number.digits = true;
            std::size_t zerosAtEnd = 0;
            while (zerosAtEnd < digits.size() && digits[digits.size() - 1 - zerosAtEnd] == u'0') ++zerosAtEnd;
            group = 0;
            if (decimal) {
                number.units = digits.back() - u'0';
                number.tail = TailOfDigit(number.units);
                unknownValue = true;
            } else if (zerosAtEnd == digits.size()) {
                number.units = 0;
                number.tail = Tail::Plain;  // ぜろ
            } else {
                number.units = zerosAtEnd == 0 ? digits.back() - u'0' : 0;
                number.tail = zerosAtEnd == 0 ? TailOfDigit(number.units)
                              : zerosAtEnd == 1 ? Tail::Juu
                              : zerosAtEnd == 2 ? Tail::Hyaku
                              : zerosAtEnd <= 7 ? Tail::Nasal  // せん, まん
                                                : Tail::Plain;
                const std::size_t first = digits.find_first_not_of(u'0');
                if (digits.size() - first > 15) unknownValue = true;
                else
                    for (std::size_t k = first; k < digits.size(); ++k) group = group * 10 + (digits[k] - u'0');
            }
            groupHasValue = true;
            bare = true;
            i = j;
            readingStart = i;
            continue;
        }
        if (u == u'何' || u == u'数') {
            if (i != begin) return std::nullopt;
            reading += u == u'何' ? u"なん" : u"すう";
            number.tail = u == u'何' ? Tail::Nasal : Tail::Plain;
            number.units = 0;
            unknownValue = true;
            groupHasValue = true;
            bare = true;  // 何百 なんびゃく: said as a digit is
            ++i;
            continue;
        }
        if (const int d = KanjiDigit(u); d >= 0) {
            if (bare) return std::nullopt;  // two digits in a row among units
            if (d == 0) return std::nullopt;
            const Counter* unit = i + 1 < end ? Unit(text[i + 1]) : nullptr;
            reading += kDigitReadings[d];
            if (unit) {
                const int place = unit == &kTen ? 10 : unit == &kHundred ? 100 : 1000;
                if (place >= lastUnit) return std::nullopt;
                reading += Join(TailOfDigit(d), *unit, &reading);
                number.tail = unit == &kTen ? Tail::Juu : unit == &kHundred ? Tail::Hyaku : Tail::Nasal;
                number.units = 0;
                group += d * place;
                lastUnit = place;
                i += 2;
            } else {
                number.tail = TailOfDigit(d);
                number.units = d;
                group += d;
                bare = true;
                ++i;
            }
            groupHasValue = true;
            continue;
        }
        if (const Counter* unit = Unit(u)) {
            const int place = unit == &kTen ? 10 : unit == &kHundred ? 100 : 1000;
            if (place >= lastUnit) return std::nullopt;
            if (bare) {
                // after digits: 3千 さんぜん, said after the number they write
                reading += Join(number.tail, *unit, nullptr);
                group = (group == 0 ? 1 : group) * place;
            } else {
                reading += unit->reading;
                group += place;
            }
            number.tail = unit == &kTen ? Tail::Juu : unit == &kHundred ? Tail::Hyaku : Tail::Nasal;
            number.units = 0;
            lastUnit = place;
            groupHasValue = true;
            bare = false;
            ++i;
            continue;
        }
        if (const Counter* big = BigUnit(u)) {
            const long long scale = big == &kTenThousand ? 10000LL : big == &kHundredMillion ? 100000000LL : 1000000000000LL;
            if (scale >= lastBig || !groupHasValue) return std::nullopt;
            reading += Join(number.tail, *big, &reading);
            number.tail = big == &kTenThousand ? Tail::Nasal : Tail::Plain;
            number.units = 0;
            total += group * scale;
            group = 0;
            lastBig = scale;
            lastUnit = 10000;
            groupHasValue = false;
            bare = false;
            ++i;
            continue;
        }
        return std::nullopt;
    }
    flush(end);
    number.value = unknownValue ? -1 : total + group;
    return number;
}

// The longest counter written at `at`.
const Counter* CounterAt(std::u16string_view text, std::size_t at) {
    const Counter* found = nullptr;
    for (const Counter& counter : kCounters)
        if (text.substr(at).starts_with(counter.surface) && (!found || counter.surface.size() > found->surface.size()))
            found = &counter;
    return found;
}

bool IsBlank(char16_t u) { return u == u' ' || u == u'\u3000'; }

// The word that holds the unit at `at`, from `from` on; words.size() when none does.
std::size_t WordAt(const std::vector<Word>& words, std::size_t from, std::size_t at) {
    for (std::size_t k = from; k < words.size() && words[k].start <= at; ++k)
        if (at < words[k].end()) return k;
    return words.size();
}

// Reads the number that starts word `first`, and its counter, into `out`. Returns the
// index of the first word after them, or 0 when they stay as the dictionary reads them.
std::size_t ReadNumberAt(std::u16string_view text, const std::vector<Word>& words, std::size_t first,
                         std::vector<Word>& out) {
    const std::size_t begin = words[first].start;
    if (!IsNumeral(text[begin]) || (begin > 0 && IsNumeral(text[begin - 1]))) return 0;
    std::size_t end = begin;
    while (end < text.size() &&
           (IsNumeral(text[end]) ||
            (IsSeparator(text[end]) && end > begin && AsciiDigit(text[end - 1]) >= 0 && end + 1 < text.size() &&
             AsciiDigit(text[end + 1]) >= 0)))
        ++end;
    const std::size_t last = WordAt(words, first, end - 1);
    if (last == words.size()) return 0;

    // The counter: in the same word as the number's end, or in the next word after blanks.
    std::size_t at = end;
    if (words[last].end() == end) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        if (last + 1 >= words.size() || words[last + 1].start != at) at = text.size();
    }
    const Counter* counter = at < text.size() ? CounterAt(text, at) : nullptr;
    std::size_t counterEnd = counter ? at + counter->surface.size() : at;
    std::u16string_view suffix;
    std::size_t next = words.size();  // the first word after the counter
    if (counter) {
        const std::size_t holder = WordAt(words, last, counterEnd - 1);
        if (holder == words.size()) {
            counter = nullptr;
        } else if (words[holder].end() == counterEnd) {
            next = holder + 1;
        } else {
            const Suffix* found = std::find_if(std::begin(kSuffixes), std::end(kSuffixes),
                                               [&](const Suffix& s) { return s.written == text[counterEnd]; });
            if (found != std::end(kSuffixes) && words[holder].end() == counterEnd + 1) {
                suffix = found->reading;
                ++counterEnd;
                next = holder + 1;
            } else {
                counter = nullptr;
            }
        }
    }
    if (counter && counter->surface == u"分" && counterEnd < text.size() && text[counterEnd] == u'の' && suffix.empty())
        counter = &kFraction;

    std::optional<Number> number = ParseNumber(text, begin, end);
    if (!number) return 0;

    if (!counter) {
        // A kanji number alone: read whole where the dictionary cut it in pieces.
        if (number->digits || words[last].end() != end || last == first) return 0;
        std::u16string whole;
        for (const Part& part : number->parts) whole += part.reading;
        out.push_back({begin, end - begin, whole});
        return last + 1;
    }
    // A word of the dictionary that holds a kanji number and its counter is its own
    // (十分 じゅうぶん, 一行 いっこう), unless what follows shows it counts (十分ずつ, 一行ごと,
    // a line: 一行に), or its number is 何 (何人 なんにん, but 何人たりとも).
    if (!number->digits && WordAt(words, first, counterEnd - 1) == first) {
        const std::u16string_view rest = text.substr(counterEnd);
        const bool counts = rest.starts_with(u"ずつ") || rest.starts_with(u"ごと") || rest.starts_with(u"おき") ||
                            rest.starts_with(u"目") || rest.starts_with(u"あたり") ||
                            (counter->surface == u"行" && (rest.starts_with(u"に") || rest.starts_with(u"で")));
        const bool unsaid = text[begin] == u'何' && !rest.starts_with(u"たりとも");
        if (!counts && !unsaid) return 0;
    }

    std::u16string* spoken = number->parts.empty() || number->parts.back().reading.empty()
                                 ? nullptr
                                 : &number->parts.back().reading;
    std::u16string reading;
    bool decided = false;  // by a word of its own: ひとり, みっか
    std::optional<std::u16string> wholeNumber;  // the number said otherwise before this counter
    const long long value = number->value;
    switch (counter->kind) {
    case Kind::People:
        if (value == 1 || value == 2) {
            wholeNumber = value == 1 ? u"ひと" : u"ふた";
            reading = u"り";
            decided = true;
        }
        break;
    case Kind::Days:
        if (value == 1) {
            // ついたち after a month (一月一日, 4月1日), else the first or a day (いちにち),
            // a day before 中 (一日中)
            const bool wholeDay = next < words.size() && words[next].start == counterEnd &&
                                  text.substr(counterEnd).starts_with(u"中");
            if (wholeDay) {
                reading = u"にち";
                decided = true;
                break;
            }
            if (begin == 0 || text[begin - 1] != u'月') return 0;
            if (number->digits) {
                // The day has no reading in which its digit could stay.
                out.push_back({begin, counterEnd - begin, u"ついたち" + std::u16string(suffix)});
                return next;
            }
            wholeNumber = u"ついたち";
            decided = true;
        } else if (text[begin] == u'数' && end == begin + 1) {
            reading = u"じつ";  // 数日 すうじつ
            decided = true;
        } else if (const std::u16string_view day = DayNumber(value); !day.empty()) {
            wholeNumber = std::u16string(day);
            reading = u"か";
            decided = true;
        } else if (number->units == 4) {
            if (spoken) spoken->replace(spoken->size() - 2, 2, u"よっ");
            reading = u"か";
            decided = true;
        } else if (number->units == 7 && spoken) {
            spoken->replace(spoken->size() - 2, 2, u"しち");
        } else if (number->units == 9 && spoken) {
            spoken->replace(spoken->size() - 3, 3, u"く");
        }
        break;
    case Kind::Native:
        if (value >= 1 && value <= 3) {
            static constexpr std::u16string_view kNative[] = {u"ひと", u"ふた", u"み"};
            wholeNumber = std::u16string(kNative[value - 1]);
            reading = counter->reading;
            decided = true;
        }
        break;
    case Kind::Plain: break;
    }
    if (!decided) {
        if (spoken && number->units == 4 && !counter->four.empty())
            spoken->replace(spoken->size() - 2, 2, counter->four);
        else if (spoken && number->units == 7 && !counter->seven.empty())
            spoken->replace(spoken->size() - 2, 2, counter->seven);
        else if (spoken && number->units == 9 && !counter->nine.empty())
            spoken->replace(spoken->size() - 3, 3, counter->nine);
        const bool changedNumber = (number->units == 4 && !counter->four.empty()) ||
                                   (number->units == 7 && !counter->seven.empty()) ||
                                   (number->units == 9 && !counter->nine.empty());
        // よ and く before a counter change nothing in it; しち ends as いち does not.
        reading = changedNumber ? std::u16string(counter->reading) : Join(number->tail, *counter, spoken);
    }
    if (wholeNumber && !number->digits) {
        number->parts.assign(1, Part{begin, end - begin, *wholeNumber});
    }
    reading += suffix;
    // 中 after one day, year or night is its whole length: 一日中 いちにちじゅう.
    if (value == 1 && next < words.size() && words[next].start == counterEnd && words[next].length == 1 &&
        text[counterEnd] == u'中' && (counter->kind == Kind::Days || counter->kind == Kind::Native || counter->surface == u"年")) {
        reading += u"じゅう";
        ++counterEnd;
        ++next;
    }

    if (!number->digits && at == end) {
        std::u16string whole;
        for (const Part& part : number->parts) whole += part.reading;
        out.push_back({begin, counterEnd - begin, whole + reading});
    } else {
        for (Part& part : number->parts) out.push_back({part.start, part.length, std::move(part.reading)});
        out.push_back({at, counterEnd - at, reading});
    }
    return next;
}

}  // namespace

void ReadNumbers(std::u16string_view text, std::vector<Word>& words) {
    // Most stretches hold no number: they are left as they are, without a copy.
    const bool anyNumber = std::any_of(words.begin(), words.end(), [&](const Word& w) { return IsNumeral(text[w.start]); });
    if (!anyNumber) return;
    std::vector<Word> read;
    read.reserve(words.size());
    for (std::size_t i = 0; i < words.size();) {
        const std::size_t start = read.size();
        if (const std::size_t next = ReadNumberAt(text, words, i, read); next > i) {
            i = next;
            continue;
        }
        read.resize(start);
        read.push_back(std::move(words[i]));
        ++i;
    }
    words = std::move(read);
}

std::vector<std::u16string> NumberReadings(std::u16string_view text, std::size_t start, std::size_t end) {
    std::vector<std::u16string> readings;
    std::size_t numberEnd = start;
    while (numberEnd < end && IsNumeral(text[numberEnd])) ++numberEnd;
    if (numberEnd == start || numberEnd == end) return readings;
    // The number and its counter as two words, which the rules read whatever the
    // dictionary's words were.
    constexpr std::u16string_view kUnread = u"\uFFFF";
    std::vector<Word> words{{start, numberEnd - start, std::u16string(kUnread)}, {numberEnd, end - numberEnd, std::u16string(kUnread)}};
    ReadNumbers(text.substr(0, end), words);
    std::u16string read;
    std::size_t copied = start;
    bool ruled = true;
    for (const Word& word : words) {
        read += text.substr(copied, word.start - copied);
        ruled = ruled && word.reading != kUnread;
        read += ContainsKanji(text.substr(word.start, word.length)) ? word.reading : std::u16string(text.substr(word.start, word.length));
        copied = word.end();
    }
    read += text.substr(copied, end - copied);
    const std::u16string_view number = text.substr(start, numberEnd - start);
    if (text.substr(numberEnd, end - numberEnd) == u"日" && (number == u"一" || number == u"1" || number == u"１")) {
        readings.push_back(u"ついたち");
        readings.push_back(number == u"一" ? u"いちにち" : std::u16string(number) + u"にち");
    }
    if (ruled && std::find(readings.begin(), readings.end(), read) == readings.end()) readings.insert(readings.begin(), read);
    return readings;
}

}  // namespace reading
