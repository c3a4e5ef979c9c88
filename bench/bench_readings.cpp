// Scores the reading step against hand-judged sentences (bench/readings/set-*.txt):
// for each word holding kanji, whether the reading is right, what kind of error it is
// when not, and whether the context menu offers the right reading within its first three
// items. See bench/README.md, "Kanji readings judged by hand".
//
//   bench_readings [--dictionary FOLDER] [--lexicon none|FILE]... [--list | --words] FILE...
//
// --list prints each wrong word, --words every word with what the step read, to compare
// two versions word by word.
//
// Without --lexicon, the word lists installed (reading::InstalledLexicons) are used.

#include "reading/kanji_reader.h"
#include "reading/word.h"
#include "reading/word_reader.h"
#include "utf/code_points.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::u16string U16(std::string_view utf8) {
    std::u16string out;
    utf::AppendUtf16(utf8, out);
    return out;
}

std::string U8(std::u16string_view text) {
    std::string out;
    utf::AppendUtf8(text, out);
    return out;
}

// One word judged by hand: where it stands in the sentence and its right readings.
struct Judged {
    // Offsets count UTF-16 units in the sentence's text once the markup is taken out. ReadSet
    // appends words from left to right, so they stand in order and never overlap, and Judge relies
    // on that.
    std::size_t start = 0;
    std::size_t length = 0;
    // Matching any one of these makes the word right. The first is the one --list prints as
    // wanted.
    std::vector<std::u16string> readings;
    bool number = false;  // a number with its counter
    std::size_t end() const { return start + length; }
};

struct Sentence {
    std::string kind;  // of text
    std::u16string text;
    std::vector<Judged> words;
    int line = 0;
};

// Takes in the ideograph blocks, the compatibility ideographs and the supplementary planes, and
// also three signs outside them that are read like kanji: the repetition mark, the closing mark
// and the round zero.
bool IsKanjiAt(std::u16string_view text, std::size_t i) {
    const char32_t c = utf::CodePointAt(text, i);
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3134F) || c == U'々' || c == U'〆' || c == U'〇';
}

// Parses a set file into sentences. A judged word is written {surface|reading/reading}, with #
// before the surface of a number. For example "{#三人|さんにん}が{来|き}た" gives the text 三人が来た with a
// number word at 0, length 2, and a word at 3, length 1. Any fault in the file throws with its
// path and line, so a bad set stops the run instead of skewing the score.
std::vector<Sentence> ReadSet(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<Sentence> sentences;
    std::string kind = "text";
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '@') {
            // The kind holds for all following sentences until the next @ line; sentences before
            // the first one count as "text".
            kind = line.substr(line.find_first_not_of("@ "));
            continue;
        }
        const std::u16string marked = U16(line);
        Sentence sentence{kind, {}, {}, number};
        for (std::size_t i = 0; i < marked.size();) {
            if (marked[i] != u'{') {
                sentence.text += marked[i++];
                continue;
            }
            const std::size_t bar = marked.find(u'|', i);
            const std::size_t close = marked.find(u'}', i);
            // Both searches run on past this word. In "{来}た{人|ひと}" the bar found belongs to the
            // second word and lies beyond the first closing brace, so the order has to be checked
            // as well as the presence.
            if (bar == std::u16string::npos || close == std::u16string::npos || bar > close)
                throw std::runtime_error(path + ":" + std::to_string(number) + ": unclosed word");
            Judged word;
            std::u16string surface = marked.substr(i + 1, bar - i - 1);
            if (!surface.empty() && surface[0] == u'#') {
                word.number = true;
                surface.erase(0, 1);
            }
            // Taken before the surface is appended, so the start is a position in the plain text
            // and not in the marked line.
            word.start = sentence.text.size();
            word.length = surface.size();
            std::u16string readings = marked.substr(bar + 1, close - bar - 1);
            for (std::size_t from = 0;;) {
                const std::size_t slash = readings.find(u'/', from);
                // When no slash is left, the length is huge and substr cuts it at the end of the
                // string, which yields the last reading. The break must come after the push, or
                // that reading would be lost.
                word.readings.push_back(readings.substr(from, slash - from));
                if (slash == std::u16string::npos) break;
                from = slash + 1;
            }
            sentence.text += surface;
            sentence.words.push_back(std::move(word));
            i = close + 1;
        }
        // Every kanji lies in a judged word, or the score would miss it.
        for (std::size_t i = 0; i < sentence.text.size(); ++i) {
            if (!IsKanjiAt(sentence.text, i)) continue;
            const bool judged = std::any_of(sentence.words.begin(), sentence.words.end(),
                                            [&](const Judged& w) { return w.start <= i && i < w.end(); });
            if (!judged) throw std::runtime_error(path + ":" + std::to_string(number) + ": a kanji outside the words");
        }
        sentences.push_back(std::move(sentence));
    }
    return sentences;
}

// The ranges are half open, so neighbours that only touch do not overlap: 0 to 2 and 2 to 3 gives
// false.
bool Overlap(std::size_t a, std::size_t aEnd, std::size_t b, std::size_t bEnd) { return a < bEnd && b < aEnd; }

// Which judged words the program's words read right. The judged and the program's words
// that overlap form groups; in each, the judged words are matched against the program's
// text from both ends, the text between words being as written.
std::vector<bool> Judge(const Sentence& sentence, const std::vector<reading::Word>& read) {
    const std::u16string_view text = sentence.text;
    const std::size_t n = sentence.words.size();
    std::vector<bool> right(n, false);
    std::vector<bool> done(n, false);
    for (std::size_t first = 0; first < n; ++first) {
        if (done[first]) continue;
        // The group: judged words first..last and the program's words overlapping them.
        std::size_t last = first;
        std::size_t from = sentence.words[first].start, to = sentence.words[first].end();
        // Grows until nothing changes, since a program word can pull in a judged word that in turn
        // reaches into another program word. With judged words at 0 to 2 and 3 to 4 and one
        // program word at 0 to 4, the stretch widens to 4 and the second judged word joins. Only
        // later judged words are looked for: an earlier one sharing a program word would already
        // have taken this word into its own group.
        for (bool grown = true; grown;) {
            grown = false;
            for (const reading::Word& w : read)
                if (Overlap(w.start, w.end(), from, to) && (w.start < from || w.end() > to)) {
                    from = std::min(from, w.start);
                    to = std::max(to, w.end());
                    grown = true;
                }
            while (last + 1 < n && sentence.words[last + 1].start < to) {
                ++last;
                to = std::max(to, sentence.words[last].end());
                grown = true;
            }
        }
        // The group's stretch as the program would leave it, with readings in place of its words
        // and the rest copied as written. The words must come sorted by start and without overlap,
        // or the length copied before a word would wrap around.
        std::u16string got;
        std::size_t copied = from;
        for (const reading::Word& w : read) {
            if (w.end() <= from || w.start >= to) continue;
            got += text.substr(copied, w.start - copied);
            got += w.reading;
            copied = w.end();
        }
        got += text.substr(copied, to - copied);

        // From the left.
        std::size_t at = 0;
        std::size_t leftRight = first;  // the first judged word not matched from the left
        // The written text between the previous judged word, or the start of the group, and word
        // k. It must turn up unchanged in the program's text.
        const auto fixedBefore = [&](std::size_t k) {
            const std::size_t begin = k == first ? from : sentence.words[k - 1].end();
            return text.substr(begin, sentence.words[k].start - begin);
        };
        const auto fixedAfter = [&](std::size_t k) {
            const std::size_t end = k == last ? to : sentence.words[k + 1].start;
            return text.substr(sentence.words[k].end(), end - sentence.words[k].end());
        };
        const std::u16string_view gotView(got);
        // A program word may begin before the first judged word and so cover this leading text
        // too. If its reading changes that text, nothing is matched from the left, and the pass
        // from the right starts with the whole group still open.
        if (gotView.substr(0, fixedBefore(first).size()) == fixedBefore(first)) {
            at = fixedBefore(first).size();
            for (std::size_t k = first; k <= last; ++k) {
                bool matched = false;
                for (const std::u16string& r : sentence.words[k].readings) {
                    // The text after the word is part of the match, so words cut differently still
                    // compare. With 来 judged き and た after it, a program word 来た read きた gives き
                    // plus た and is right. The first reading that fits is kept, without going back
                    // to try another.
                    const std::u16string expect = r + std::u16string(fixedAfter(k));
                    if (gotView.substr(at).starts_with(expect)) {
                        at += expect.size();
                        matched = true;
                        break;
                    }
                }
                // After a miss, the place where the next word begins in the program's text is
                // unknown, so the left pass ends here and the right pass takes the remaining words
                // from the other end. A single wrong word in the middle thus leaves its neighbours
                // right.
                if (!matched) break;
                right[k] = true;
                leftRight = k + 1;
            }
        }
        // From the right, up to where the left stopped.
        std::size_t back = got.size();
        const std::u16string_view tail = fixedAfter(last);
        if (leftRight <= last && gotView.substr(0, back).ends_with(tail)) {
            back -= tail.size();
            // The test comes before the decrement, so k runs from last down to leftRight and never
            // drops below zero.
            for (std::size_t k = last + 1; k-- > leftRight;) {
                bool matched = false;
                for (const std::u16string& r : sentence.words[k].readings) {
                    const std::u16string expect = std::u16string(fixedBefore(k)) + r;
                    // Keeps this pass off the characters the left pass has used, so none counts
                    // for two words. If 日日 is judged ひ and ひ but read as a single ひ, the left pass
                    // takes that ひ, at and back are both 1, and the second word stays wrong.
                    if (back >= at + expect.size() && gotView.substr(0, back).ends_with(expect)) {
                        back -= expect.size();
                        matched = true;
                        break;
                    }
                }
                if (!matched) break;
                right[k] = true;
            }
        }
        for (std::size_t k = first; k <= last; ++k) done[k] = true;
    }
    return right;
}

// The order is that of kKindNames and of the slots in Tally::kinds, which are indexed by these
// values. A new kind needs a change in all three, and in the loops that count to 5.
enum class Kind { Context, Unknown, Counter, Swallowed, Other };
constexpr const char* kKindNames[] = {"context choice", "unknown compound", "counter", "swallowed word", "other"};

// The program's words with the unread kanji words among them (as written), in order.
std::vector<reading::Word> WithUnread(const std::vector<reading::Word>& read, const std::vector<reading::Word>& all) {
    std::vector<reading::Word> words = read;
    for (const reading::Word& w : all)
        if (w.reading.empty()) words.push_back(w);
    std::sort(words.begin(), words.end(), [](const reading::Word& a, const reading::Word& b) { return a.start < b.start; });
    return words;
}

// Sorts a wrong word into one kind, and the first test that applies wins. A number is always a
// counter error. Next comes a program word that also covers another judged word, then an unread
// word, then a word cut into several pieces or covered by none. Only a word covered by exactly one
// read program word gets to the last test, where entryFixes tells a wrong choice among known
// readings from the rest.
Kind KindOf(const Sentence& sentence, std::size_t k, const std::vector<reading::Word>& words, bool entryFixes) {
    const Judged& judged = sentence.words[k];
    if (judged.number) return Kind::Counter;
    std::size_t pieces = 0;
    for (const reading::Word& w : words) {
        if (!Overlap(w.start, w.end(), judged.start, judged.end())) continue;
        ++pieces;
        for (std::size_t o = 0; o < sentence.words.size(); ++o)
            if (o != k && Overlap(w.start, w.end(), sentence.words[o].start, sentence.words[o].end()))
                return Kind::Swallowed;
    }
    for (const reading::Word& w : words)
        if (Overlap(w.start, w.end(), judged.start, judged.end()) && w.reading.empty()) return Kind::Unknown;
    if (pieces != 1) return Kind::Unknown;
    return entryFixes ? Kind::Context : Kind::Other;
}

// What the context menu offers for a word of the reading, as the window shows it: the
// stretch each item replaces and with what.
struct Offer {
    std::size_t start = 0;
    std::size_t length = 0;
    std::u16string reading;
};

std::vector<Offer> MenuOf(reading::WordReader& reader, const Sentence& sentence, const reading::Word& word) {
    std::vector<Offer> offers;
    // A candidate equal to what the word already has over the same stretch is left out, as
    // choosing it would change nothing. Positions in the result therefore count only real changes,
    // while the same reading over another stretch stays in.
    for (reading::WordReader::Candidate& c : reader.Candidates(sentence.text, {word.start, word.length}))
        if (!(c.span.start == word.start && c.span.length == word.length && c.reading == word.reading))
            offers.push_back({c.span.start, c.span.length, std::move(c.reading)});
    return offers;
}

// The numbers are counted among the words too, and the wrong numbers among the wrong. Each wrong
// word has exactly one kind, so kinds adds up to wrong. offered counts wrong words whose right
// reading is in the first three items, and offeredFirst those where it is the first.
struct Tally {
    int words = 0, wrong = 0, numbers = 0, wrongNumbers = 0, offered = 0, offeredFirst = 0;
    int kinds[5] = {};
    void add(const Tally& o) {
        words += o.words, wrong += o.wrong, numbers += o.numbers, wrongNumbers += o.wrongNumbers;
        offered += o.offered, offeredFirst += o.offeredFirst;
        for (int i = 0; i < 5; ++i) kinds[i] += o.kinds[i];
    }
};

// Gives 0 for an empty whole, as for the menu figure of a set without a wrong word.
double Percent(int part, int whole) { return whole ? 100.0 * part / whole : 0.0; }

void Print(const std::string& name, const Tally& t) {
    std::printf("%-16s %4d words, %3d wrong (%4.1f %%); numbers %3d, wrong %2d (%4.1f %%); menu within 3: %3d of %3d (%4.1f %%, first %d)\n",
                name.c_str(), t.words, t.wrong, Percent(t.wrong, t.words), t.numbers, t.wrongNumbers,
                Percent(t.wrongNumbers, t.numbers), t.offered, t.wrong, Percent(t.offered, t.wrong), t.offeredFirst);
    std::printf("%-16s by kind:", "");
    // These shares are of all words, while the menu share above is of the wrong ones: with 200
    // words, 10 wrong and 4 of them counters, the counter share is 2.0 %.
    for (int i = 0; i < 5; ++i) std::printf(" %s %d (%.1f %%)%s", kKindNames[i], t.kinds[i], Percent(t.kinds[i], t.words), i < 4 ? "," : "\n");
}

}  // namespace

// Reads the options, then scores each file with a single reader: every sentence is read, judged,
// and its wrong words looked up in the menu. Prints one tally per kind of text and one per file.
// Returns 2 when no file is named and 1 when reading a set or the dictionary throws.
int main(int argc, char** argv) {
    std::string dictionary;
    bool list = false;
    bool everyWord = false;
    std::vector<std::string> files;
    // Unset means the installed word lists. Set but empty, as after a lone "--lexicon none", means
    // no list at all, so the two cases must stay apart.
    std::optional<std::vector<reading::LexiconFile>> lexicons;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--dictionary" && i + 1 < argc) {
            dictionary = argv[++i];
        } else if (arg == "--lexicon" && i + 1 < argc) {
            const std::string value = argv[++i];
            if (!lexicons) lexicons.emplace();
            if (value != "none") lexicons->push_back({value});
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--words") {
            everyWord = true;
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: bench_readings [--dictionary FOLDER] [--list] FILE...\n");
        return 2;
    }
    try {
        reading::WordReader reader(dictionary, lexicons ? *lexicons : reading::InstalledLexicons());
        Tally all;
        for (const std::string& file : files) {
            std::map<std::string, Tally> byKind;
            std::vector<std::string> kindsInOrder;
            for (const Sentence& sentence : ReadSet(file)) {
                // Has to come before the lookup below, which creates the entry. The list keeps the
                // kinds in the order of the file, where the map would sort them by name.
                if (!byKind.count(sentence.kind)) kindsInOrder.push_back(sentence.kind);
                Tally& t = byKind[sentence.kind];
                const std::vector<reading::Word> read = reader.Words(sentence.text);
                const std::vector<bool> right = Judge(sentence, read);
                // The window's menu also offers the readings of a kanji word left as written.
                const std::vector<reading::Word> words = WithUnread(read, read);
                for (std::size_t k = 0; k < sentence.words.size(); ++k) {
                    const Judged& judged = sentence.words[k];
                    ++t.words;
                    t.numbers += judged.number;
                    // Stands before the right words are skipped, so that every word gets a line.
                    // File, line and index make a key that stays the same between two runs.
                    if (everyWord) {
                        std::string got;
                        for (const reading::Word& w : read)
                            if (Overlap(w.start, w.end(), judged.start, judged.end()))
                                got += U8(sentence.text.substr(w.start, w.length)) + ":" + U8(w.reading) + " ";
                        std::printf("%s:%d:%zu %s %s %s\n", file.c_str(), sentence.line, k,
                                    U8(sentence.text.substr(judged.start, judged.length)).c_str(),
                                    right[k] ? "right" : "wrong", got.c_str());
                    }
                    if (right[k]) continue;
                    ++t.wrong;
                    t.wrongNumbers += judged.number;
                    // The menu of each program word of the judged word's stretch.
                    int offeredAt = 0;
                    bool entryFixes = false;
                    std::vector<reading::Word> candidates;
                    for (const reading::Word& w : words)
                        if (Overlap(w.start, w.end(), judged.start, judged.end())) candidates.push_back(w);
                    if (candidates.empty()) {
                        // Left as written: the window offers the readings of the word there.
                        if (const auto span = reader.KanjiWordAt(sentence.text, judged.start))
                            candidates.push_back({span->start, span->length, {}});
                    }
                    for (const reading::Word& w : candidates) {
                        const std::vector<Offer> menu = MenuOf(reader, sentence, w);
                        for (std::size_t item = 0; item < menu.size(); ++item) {
                            // Plays the choice of one item: the program words its stretch touches
                            // give way to the item, and the sentence is judged again. The sort is
                            // needed because the item is added at the end and Judge wants the
                            // words in order.
                            std::vector<reading::Word> changed;
                            for (const reading::Word& o : read)
                                if (!Overlap(o.start, o.end(), menu[item].start, menu[item].start + menu[item].length))
                                    changed.push_back(o);
                            changed.push_back({menu[item].start, menu[item].length, menu[item].reading});
                            std::sort(changed.begin(), changed.end(),
                                      [](const reading::Word& a, const reading::Word& b) { return a.start < b.start; });
                            // Only this judged word is looked at, so an item that mends it counts
                            // even if it spoils a neighbour.
                            if (!Judge(sentence, changed)[k]) continue;
                            // Set for an item at any position, unlike offeredAt. A right reading
                            // in fifth place makes the error a context choice but does not count
                            // as offered.
                            entryFixes = true;
                            // Several program words can cover one judged word, each with a menu of
                            // its own, and the best place among them is kept: third in one and
                            // first in another gives 1.
                            if (item < 3 && (offeredAt == 0 || int(item) + 1 < offeredAt)) offeredAt = int(item) + 1;
                        }
                    }
                    const Kind kind = KindOf(sentence, k, words, entryFixes);
                    ++t.kinds[int(kind)];
                    if (offeredAt) ++t.offered;
                    if (offeredAt == 1) ++t.offeredFirst;
                    if (list) {
                        std::string got;
                        for (const reading::Word& w : read)
                            if (Overlap(w.start, w.end(), judged.start, judged.end()))
                                got += U8(sentence.text.substr(w.start, w.length)) + ":" + U8(w.reading) + " ";
                        std::printf("%s:%d %s [%s] want %s got %s menu %d\n", file.c_str(), sentence.line,
                                    U8(sentence.text.substr(judged.start, judged.length)).c_str(), kKindNames[int(kind)],
                                    U8(judged.readings.front()).c_str(), got.c_str(), offeredAt);
                    }
                }
            }
            Tally total;
            for (const std::string& kind : kindsInOrder) {
                Print("  " + kind, byKind[kind]);
                total.add(byKind[kind]);
            }
            // Without a slash, find_last_of gives npos, and adding 1 wraps it to 0, so the whole
            // name is printed.
            Print(file.substr(file.find_last_of('/') + 1), total);
            all.add(total);
        }
        if (files.size() > 1) Print("all", all);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_readings: %s\n", e.what());
        return 1;
    }
    return 0;
}
