#pragma once

#include "part_of_speech.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How a MeCab dictionary lays out the features of its words, and where it keeps the
// reading of what is written.
namespace reading {

struct DictionaryFormat {
    // How the parts of speech are named and where the lemma is: IPADIC's (and NAIST-jdic's,
    // which grew from it) or UniDic's.
    enum class Layout { Ipadic, Unidic };

    std::string_view name;     // as the user knows the dictionary: IPADIC, NAIST-jdic, UniDic
    std::size_t readingField;  // index of the field holding the reading, in katakana
    Layout layout = Layout::Ipadic;
};

// The field at `index` of a feature string, read as CSV: a field in double quotes may hold
// commas, and comes without its quotes. Nothing when the string has fewer fields.
std::optional<std::string_view> FeatureField(std::string_view feature, std::size_t index);

// How many fields the feature string has, read as CSV.
std::size_t FeatureFieldCount(std::string_view feature);

// The format of a dictionary whose words have `fields` fields: IPADIC's nine and
// NAIST-jdic's eleven (reading in the eighth), UniDic's 26 (2.1.2) or 29 (2.2 and later;
// its kana field, the reading of the written form, where the older 17 fields have none);
// nothing for any other.
std::optional<DictionaryFormat> FormatOfFeatures(std::size_t fields);

// The entry that a word's features describe; its reading is empty when the dictionary
// gives none (as for words it does not know), or when it is not `wanted` (a word without
// kanji keeps its letters). `katakana` is room to work in.
Entry EntryOfFeatures(const DictionaryFormat& format, const char* feature, std::u16string& katakana, bool wanted = true);

}  // namespace reading
