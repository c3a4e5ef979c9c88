#pragma once

#include <string>
#include <string_view>

namespace engine {

// Japanese to モニョ語: after every kana that ends a syllable, the b-row kana of its
// vowel in its script, unless a small kana follows it.
std::u16string TranslateJB(std::u16string_view text);

// モニョ語 to Japanese: drops every b-row kana that directly follows a kana.
std::u16string TranslateBJ(std::u16string_view text);

}  // namespace engine
