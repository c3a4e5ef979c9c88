/*
 * Takes apart the comma-separated feature string that MeCab gives with each word and turns it into
 * an Entry. The number of fields tells which dictionary wrote the string, and the DictionaryFormat
 * chosen from it says where the reading stands and which layout holds. EntryOfFeatures then cuts
 * the string once with Fields, names the part of speech from the tables of that layout and turns
 * kana fields to hiragana. FeatureField and FeatureFieldCount are a separate way in, over a string
 * of known length, and keep the same quoting rules as Fields.
 */
#include "dictionary_format.h"

#include "morpheme_reading.h"
#include "utf/code_points.h"

#include <algorithm>
#include <span>

namespace reading {

namespace {

// The end of the field that starts at `begin`: the comma after it, or the string's end.
std::size_t FieldEnd(std::string_view feature, std::size_t begin) {
    std::size_t i = begin;
    // Commas inside quotes do not end a field: in "a,b",c the scan passes the closing quote at 4
    // and finds the comma at 5. A quote that is never closed runs the field to the end of the
    // string.
    if (i < feature.size() && feature[i] == '"') {
        ++i;
        while (i < feature.size()) {
            if (feature[i] == '"') {
                if (i + 1 < feature.size() && feature[i + 1] == '"') {
                    i += 2;  // a quote doubled inside the field
                    continue;
                }
                ++i;
                break;
            }
            ++i;
        }
    }
    const std::size_t comma = feature.find(',', i);
    return comma == std::string_view::npos ? feature.size() : comma;
}

}  // namespace

// Indexes count from zero, and the view points into `feature`, so it lives no longer than that
// string. An index past the last field gives nullopt, while a field that is there but blank gives
// an empty view.
std::optional<std::string_view> FeatureField(std::string_view feature, std::size_t index) {
    std::size_t begin = 0;
    for (std::size_t field = 0;; ++field) {
        const std::size_t end = FieldEnd(feature, begin);
        if (field == index) {
            std::string_view value = feature.substr(begin, end - begin);
            // Only the outer quotes come off; a quote doubled inside stays doubled in the value.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            return value;
        }
        // A field that ends at a comma ends before size(), so this holds for the last field alone.
        // After a trailing comma one more, empty field is still read.
        if (end == feature.size()) return std::nullopt;
        begin = end + 1;
    }
}

// Counts one more than the commas outside quotes, so an empty string has one field.
std::size_t FeatureFieldCount(std::string_view feature) {
    std::size_t count = 1;
    for (std::size_t begin = 0;; ++count) {
        const std::size_t end = FieldEnd(feature, begin);
        if (end == feature.size()) return count;
        begin = end + 1;
    }
}

// The second value is the zero-based index of the reading field. A count not listed here is a
// layout whose fields cannot be placed, hence nullopt.
std::optional<DictionaryFormat> FormatOfFeatures(std::size_t fields) {
    switch (fields) {
    case 9: return DictionaryFormat{"IPADIC", 7};
    case 11: return DictionaryFormat{"NAIST-jdic", 7};
    case 26: return DictionaryFormat{"UniDic", 17, DictionaryFormat::Layout::Unidic};
    case 29: return DictionaryFormat{"UniDic", 20, DictionaryFormat::Layout::Unidic};
    default: return std::nullopt;
    }
}

namespace {

// A field that says nothing: IPADIC writes *, UniDic's compiled dictionaries leave it empty.
bool Unset(std::string_view field) { return field.empty() || field == "*"; }

// The fields of a feature string up to `last`, each read once, from MeCab's string as
// it is (its length is never needed: most of a UniDic feature is never read).
struct Fields {
    // One more than the highest index used, the reading at 20 in the 29-field format; a format
    // that reads further needs this raised.
    static constexpr std::size_t kMost = 21;
    std::string_view at[kMost];

    // `last` is included. The views point into `feature`, which must outlive this object and end
    // in a null character.
    Fields(const char* feature, std::size_t last) {
        const char* p = feature;
        for (std::size_t i = 0; i <= std::min(last, kMost - 1); ++i) {
            const char* begin = p;
            bool quoted = *p == '"';
            if (quoted) ++p;
            while (*p && (quoted || *p != ',')) {
                if (quoted && *p == '"') {
                    if (p[1] == '"') ++p;  // a quote doubled inside the field
                    else quoted = false;
                }
                ++p;
            }
            std::string_view value(begin, std::size_t(p - begin));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            at[i] = Unset(value) ? std::string_view() : value;
            // Stops on the terminator before stepping past it; the fields not reached stay empty,
            // just as unset ones do.
            if (!*p) break;
            ++p;
        }
    }
    std::string_view operator[](std::size_t i) const { return i < kMost ? at[i] : std::string_view(); }
};

// `katakana` is a scratch buffer whose old content is lost. The result is empty both for an unset
// field and for one that HiraganaReading cannot turn into a reading.
std::u16string Hiragana(std::string_view field, std::u16string& katakana) {
    if (field.empty()) return {};
    katakana.clear();
    utf::AppendUtf16(field, katakana);
    std::optional<std::u16string> hiragana = HiraganaReading(katakana);
    return hiragana ? std::move(*hiragana) : std::u16string();
}

// The parts of speech by the dictionary's own names: of nouns by their second field, of
// the rest by their first.
struct Named {
    std::string_view name;
    Part part;
};
struct Names {
    std::span<const Named> nouns;
    std::span<const Named> others;
};
constexpr Named kIpadicNouns[] = {{"代名詞", Part::Pronoun},      {"数", Part::Numeral},
                                  {"接尾", Part::Suffix},         {"形容動詞語幹", Part::NounStem},
                                  {"固有名詞", Part::ProperNoun}};
constexpr Named kIpadicOthers[] = {{"接頭詞", Part::Prefix},      {"動詞", Part::Verb},      {"形容詞", Part::Adjective},
                                   {"助動詞", Part::Auxiliary},   {"助詞", Part::Particle},  {"副詞", Part::Adverb},
                                   {"連体詞", Part::Adnominal},   {"接続詞", Part::Conjunction}, {"記号", Part::Symbol}};
constexpr Named kUnidicNouns[] = {{"固有名詞", Part::ProperNoun}, {"数詞", Part::Numeral}, {"助動詞語幹", Part::Other}};
constexpr Named kUnidicOthers[] = {{"代名詞", Part::Pronoun},     {"形状詞", Part::NounStem},  {"接頭辞", Part::Prefix},
                                   {"接尾辞", Part::Suffix},      {"動詞", Part::Verb},        {"形容詞", Part::Adjective},
                                   {"助動詞", Part::Auxiliary},   {"助詞", Part::Particle},    {"副詞", Part::Adverb},
                                   {"連体詞", Part::Adnominal},   {"接続詞", Part::Conjunction}, {"補助記号", Part::Symbol},
                                   {"記号", Part::Symbol},        {"空白", Part::Symbol}};
constexpr Names kIpadicNames{kIpadicNouns, kIpadicOthers};
constexpr Names kUnidicNames{kUnidicNouns, kUnidicOthers};

// Names must match whole, so 助動詞 is not taken for 動詞. A noun whose second field is not in the
// table is a plain Noun, and any other unlisted name, such as 感動詞, is Other.
Part PartNamed(const Names& names, std::string_view pos, std::string_view sub) {
    const bool noun = pos == "名詞";
    for (const Named& named : noun ? names.nouns : names.others)
        if (named.name == (noun ? sub : pos)) return named.part;
    return noun ? Part::Noun : Part::Other;
}

}  // namespace

// With `wanted` false only the part of speech and `attributive` are filled in, which spares the
// conversion of readings and lemma.
Entry EntryOfFeatures(const DictionaryFormat& format, const char* feature, std::u16string& katakana, bool wanted) {
    Entry entry;
    const bool unidic = format.layout == DictionaryFormat::Layout::Unidic;
    // The furthest field needed: 5 for the form, 14 for UniDic's initial change, or the reading if
    // it lies later. That makes 7 for IPADIC, 17 or 20 for UniDic, and 5 when no reading is
    // wanted.
    const Fields fields(feature, wanted ? std::max<std::size_t>(format.readingField, unidic ? 14 : 5) : 5);
    if (wanted) entry.reading = Hiragana(fields[format.readingField], katakana);
    const std::string_view form = fields[5];
    if (format.layout == DictionaryFormat::Layout::Ipadic) {
        entry.part = PartNamed(kIpadicNames, fields[0], fields[1]);
        // The form is empty for words that do not inflect, which leaves this false. Prefixes are
        // matched because the names can carry a further part, as in 体言接続特殊 or 終止形-一般.
        entry.attributive = form == "基本形" || form.starts_with("体言接続");
    } else {
        entry.part = PartNamed(kUnidicNames, fields[0], fields[1]);
        entry.attributive = form.starts_with("終止形") || form.starts_with("連体形");
        if (wanted) {
            // The lemma, its reading, and how the form in hand changed its first sound.
            entry.lemmaReading = Hiragana(fields[6], katakana);
            utf::AppendUtf16(fields[7], entry.lemma);
            const std::string_view initial = fields[14];
            entry.initial = initial == "濁音形" ? InitialChange::Voiced
                            : initial == "半濁音形" ? InitialChange::SemiVoiced
                                                    : InitialChange::None;
        }
    }
    return entry;
}

}  // namespace reading
