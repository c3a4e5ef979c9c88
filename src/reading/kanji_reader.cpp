#include "reading/kanji_reader.h"

#include "counter_reading.h"
#include "mecab_parts.h"
#include "morpheme_reading.h"
#include "readings_writer.h"
#include "run_cut.h"

#include "utf/code_points.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace reading {

using detail::SeparatesRuns;

namespace {

std::string Summary(DictionaryError::Cause cause, const std::string& detail) {
    switch (cause) {
    case DictionaryError::Cause::Missing: return "dictionary missing: " + detail;
    case DictionaryError::Cause::Broken: return "dictionary broken: " + detail;
    case DictionaryError::Cause::Unsupported: return "dictionary not supported: " + detail;
    }
    return detail;
}

}  // namespace

DictionaryError::DictionaryError(Cause cause, std::string file, std::string detail)
    : std::runtime_error(Summary(cause, detail)), cause_(cause), file_(std::move(file)), detail_(std::move(detail)) {}

bool DictionaryError::packaged() const {
    return file_.starts_with("/usr/") || file_.starts_with("/var/lib/mecab/");
}

// A stretch of text as MeCab is given it: without its default-ignorable characters, each
// unit of which remembers where it stood.
struct KanjiReader::Stretch {
    std::u16string_view text;
    std::u16string clean;               // empty when `text` holds none of them
    std::vector<std::size_t> origin;    // of each unit of `clean`, then text.size()
    std::vector<Word> words;            // in units of what MeCab read

    std::u16string_view read() const { return clean.empty() && origin.empty() ? text : std::u16string_view(clean); }
    std::size_t start(std::size_t at) const { return origin.empty() ? at : origin[at]; }
    // Where a word that ends at `at` ends in the text: its variation selectors go with it.
    std::size_t end(std::size_t at) const {
        if (origin.empty()) return at;
        std::size_t end = origin[at - 1] + 1;
        while (end < text.size() && IsVariationSelector(utf::CodePointAt(text, end)))
            end += utf::Utf16Length(utf::CodePointAt(text, end));
        return end;
    }

    explicit Stretch(std::u16string_view piece) : text(piece) { DropDefaultIgnorable(piece, clean, origin); }

    // Calls read(word) for each word up to `upTo` (in units of what MeCab read) that holds
    // a kanji and has a reading (with `unread`, also one without), with the word's place
    // in the text and what replaces it; returns how much of the text that is.
    template <typename Read>
    std::size_t forEachRead(std::size_t upTo, bool unread, Read&& read) const {
        const std::u16string_view seen = this->read();
        for (const Word& word : words) {
            if (word.end() > upTo) break;
            if (word.reading.empty() && !unread) continue;
            const std::u16string_view surface = seen.substr(word.start, word.length);
            if (!ContainsKanji(surface)) continue;
            const std::size_t from = start(word.start);
            read(Word{from, end(word.end()) - from,
                      word.reading.empty() ? std::u16string() : ReadMorpheme(surface, word.reading)});
        }
        return upTo == seen.size() ? text.size() : start(upTo);
    }
};

KanjiReader::KanjiReader(const std::string& dictionaryFolder)
    : mecab_(std::make_unique<detail::MeCabParts>(dictionaryFolder)) {}

KanjiReader::KanjiReader(std::unique_ptr<detail::MeCabParts> mecab) : mecab_(std::move(mecab)) {}

KanjiReader::~KanjiReader() = default;

std::unique_ptr<KanjiReader> KanjiReader::Another() const {
    return std::unique_ptr<KanjiReader>(new KanjiReader(std::make_unique<detail::MeCabParts>(*mecab_)));
}

std::u16string KanjiReader::Read(std::u16string_view text) {
    std::u16string out;
    Read(text, out);
    return out;
}

// Runs end at what MeCab never sees; a run too long to give it at once is read a head
// at a time.
template <typename OnWord>
void KanjiReader::walk(std::u16string_view text, bool unread, OnWord&& onWord) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && !SeparatesRuns(text, end)) ++end;
        std::size_t at = i;
        const auto placed = [&](Word&& word) {
            word.start += at;
            onWord(std::move(word));
        };
        while (end - at > kLongestRun) at += walkLongRunHead(text.substr(at, end - at), unread, placed);
        walkPiece(text.substr(at, end - at), unread, placed);
        i = end < text.size() ? end + 1 : end;
    }
}

template <typename OnWord>
std::size_t KanjiReader::walkLongRunHead(std::u16string_view run, bool unread, OnWord&& onWord) {
    if (const std::size_t phrase = PhraseEnd(run, kLongestRun)) {
        walkPiece(run.substr(0, phrase), unread, onWord);
        return phrase;
    }
    // No blank: the words of the whole window, of which those well before its end are
    // the words of the line.
    const std::size_t window = utf::IsHighSurrogate(run[kLongestRun - 1]) ? kLongestRun - 1 : kLongestRun;
    Stretch stretch(run.substr(0, window));
    analyse(stretch);
    const std::size_t seen = stretch.read().size();
    std::size_t cut = 0;
    for (const Word& word : stretch.words) {
        if (word.end() + kCutOverlap > seen) break;
        cut = word.end();
    }
    // A single word as long as the window (one kind of character MeCab does not know)
    // ends at a word boundary that MeCab found at all.
    if (cut == 0)
        for (const Word& word : stretch.words)
            if (word.end() < seen) cut = word.end();
    if (cut == 0) cut = seen;
    return stretch.forEachRead(cut, unread, onWord);
}

template <typename OnWord>
void KanjiReader::walkPiece(std::u16string_view piece, bool unread, OnWord&& onWord) {
    if (!ContainsKanji(piece)) return;
    Stretch stretch(piece);
    analyse(stretch);
    stretch.forEachRead(stretch.read().size(), unread, onWord);
}

void KanjiReader::Read(std::u16string_view text, std::u16string& out) {
    out.reserve(out.size() + text.size());
    ReadingsWriter writer(text, out);
    walk(text, false, [&](Word&& word) { writer.Replace(word); });
    writer.CopyTo(text.size());
}

std::vector<Word> KanjiReader::Words(std::u16string_view text, bool unread) {
    std::vector<Word> words;
    walk(text, unread, [&](Word&& word) { words.push_back(std::move(word)); });
    return words;
}

std::size_t KanjiReader::ReadLongRunHead(std::u16string_view run, std::u16string& out) {
    ReadingsWriter writer(run, out);
    const std::size_t head = walkLongRunHead(run, false, [&](Word&& word) { writer.Replace(word); });
    writer.CopyTo(head);
    return head;
}

void KanjiReader::analyse(Stretch& stretch) {
    const std::u16string_view text = stretch.read();
    utf8_.clear();
    utf::AppendUtf8(text, utf8_);
    mecab_->parse(mecab_->lattice, utf8_);
    mecab_->pathWords(mecab_->lattice, utf8_, text, stretch.words, katakana_);
    ReadNumbers(text, stretch.words);
}

}  // namespace reading
