#pragma once

#include <cstdint>
#include <string>

namespace reading {

// What a dictionary says a word is, as the rules that choose among its readings need it:
// the same for every dictionary's own names.
enum class Part : std::uint8_t {
    Noun,
    ProperNoun,
    Pronoun,
    Numeral,
    NounStem,  // of a word that takes な: 主な, 静かな
    Prefix,
    Suffix,
    Verb,
    Adjective,
    Auxiliary,
    Particle,
    Adverb,
    Adnominal,  // この, 小さな
    Conjunction,
    Symbol,
    Other,
};

// How the initial sound of a word changes where it follows another in a compound.
enum class InitialChange : std::uint8_t { None, Voiced, SemiVoiced };

// One entry of the dictionary for a stretch of text: its reading (hiragana, empty when it
// has none), its part of speech, and where the dictionary says so (UniDic), the lemma it
// is a form of and that lemma's own reading.
struct Entry {
    std::u16string reading;
    Part part = Part::Other;
    bool attributive = false;   // a form of a verb, adjective or auxiliary that can stand before a noun
    InitialChange initial = InitialChange::None;
    std::u16string lemma;         // empty where the dictionary gives none
    std::u16string lemmaReading;  // in hiragana
};

constexpr bool Inflects(Part part) { return part == Part::Verb || part == Part::Adjective || part == Part::Auxiliary; }

// Nouns of every kind, which a following noun or suffix joins in a compound.
constexpr bool IsNominal(Part part) {
    return part == Part::Noun || part == Part::ProperNoun || part == Part::Pronoun || part == Part::Numeral ||
           part == Part::NounStem || part == Part::Prefix || part == Part::Suffix;
}

}  // namespace reading
