#pragma once

#include "reading/word.h"

#include <string>
#include <string_view>
#include <vector>

namespace reading {

// Numbers and the counters after them, read as they are said: the dictionary reads each
// morpheme on its own (三|百 さんひゃく, 1|本 ほん, 6|月 つき), while the sounds of a
// number and its counter change together (さんびゃく, いっぽん, ろくがつ).
//
// `words` are the words of `text` in order, with the dictionary's readings; a number is a
// run of digits (ASCII or full-width, with , and . between them) and kanji numerals
// (〇一二三四五六七八九十百千万億兆, 何) that starts a word, and its counter one of a
// table of Sino-Japanese counters that follows it (after blanks, too) and ends a word,
// alone or with 間 目 後 生 度. Digits stay digits: only the kanji of the number and the
// counter are read, the counter as it sounds after that number (3日 → 3か, as in みっか).
// A number in kanji that the dictionary cut in pieces is read whole (三百 → さんびゃく);
// one word that holds both a kanji number and its counter is the dictionary's own
// (十分 じゅうぶん, 一人 as it reads it). What the text cannot decide (1日: ついたち or
// いちにち; 一二本: one or two) stays as the dictionary reads it.
void ReadNumbers(std::u16string_view text, std::vector<Word>& words);

// The readings text[start, end) can have as a number and its counter, said as the rules
// say them where the dictionary's words are set aside (一行 いちぎょう, 十分 じゅっぷん), and
// for one day both ついたち and いちにち; none when it is no number with a counter.
std::vector<std::u16string> NumberReadings(std::u16string_view text, std::size_t start, std::size_t end);

}  // namespace reading
