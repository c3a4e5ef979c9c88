/*
 * Replaces the kanji of a text by kana: cuts the text into runs, has MeCab split each into words,
 * and hands the words to a callback. walk finds the runs and turns places in a run into places in
 * the text; walkPiece and walkLongRunHead take one run or its head through analyse, which fills a
 * Stretch with words. Read and Words share that path and differ in the callback, one writing
 * readings into a copy of the text, the other collecting the words. Each analysis overwrites utf8_
 * and boundaries_ and works in scratch_, so a reader serves one thread at a time.
 */
#include "reading/kanji_reader.h"

#include "lexicon.h"
#include "mecab_parts.h"
#include "morpheme_reading.h"
#include "readings_writer.h"
#include "stretch.h"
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
    case DictionaryError::Cause::Unreadable: return "dictionary unreadable: " + detail;
    case DictionaryError::Cause::Unsupported: return "dictionary not supported: " + detail;
    }
    return detail;
}

}  // namespace

// The base is initialised before the members, so the summary is built from file and detail before
// they are moved from.
DictionaryError::DictionaryError(Cause cause, std::string file, std::string detail, int errorNumber)
    : std::runtime_error(Summary(cause, file + ": " + detail)),
      cause_(cause),
      file_(std::move(file)),
      detail_(std::move(detail)),
      errorNumber_(errorNumber) {}

// A broken file counts only under the two system folders; one elsewhere, or an empty name, gives
// false.
bool DictionaryError::packageHelps() const {
    switch (cause_) {
    case Cause::Missing: return true;
    case Cause::Broken: return file_.starts_with("/usr/") || file_.starts_with("/var/lib/mecab/");
    case Cause::Unreadable:
    case Cause::Unsupported: return false;
    }
    return false;
}

KanjiReader::KanjiReader(const std::string& dictionaryFolder) : KanjiReader(dictionaryFolder, InstalledLexicons()) {}

KanjiReader::KanjiReader(const std::string& dictionaryFolder, const std::vector<LexiconFile>& lexicons)
    : mecab_(std::make_unique<detail::MeCabParts>(dictionaryFolder)),
      lexicon_(lexicons.empty() ? nullptr : detail::SharedLexicon(lexicons)),
      scratch_(std::make_unique<detail::PathScratch>()) {
    // A list without words is dropped, so a null lexicon_ stands both for no lists and for lists
    // that gave nothing.
    if (lexicon_ && lexicon_->empty()) lexicon_.reset();
}

KanjiReader::KanjiReader(std::unique_ptr<detail::MeCabParts> mecab, std::shared_ptr<const detail::Lexicon> lexicon)
    : mecab_(std::move(mecab)), lexicon_(std::move(lexicon)), scratch_(std::make_unique<detail::PathScratch>()) {}

// Defined here because the header only declares MeCabParts and PathScratch, and unique_ptr needs
// the complete types to delete them.
KanjiReader::~KanjiReader() = default;

std::unique_ptr<KanjiReader> KanjiReader::Another() const {
    // The word lists are read-only once loaded, and shared; the scratch is each reader's own.
    return std::unique_ptr<KanjiReader>(new KanjiReader(std::make_unique<detail::MeCabParts>(*mecab_), lexicon_));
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
        // Holds `at` by reference, so the offset follows each head taken: a word at 0 of a run
        // that starts at 3 is reported at 3.
        const auto placed = [&](Word&& word) {
            word.start += at;
            onWord(std::move(word));
        };
        while (end - at > kLongestRun) at += walkLongRunHead(text.substr(at, end - at), unread, placed);
        walkPiece(text.substr(at, end - at), unread, placed);
        // Steps over the separator, which belongs to no word.
        i = end < text.size() ? end + 1 : end;
    }
}

// Needs a run longer than kLongestRun, as it looks at the unit just before that limit. The caller
// moves on by the length returned.
template <typename OnWord>
std::size_t KanjiReader::walkLongRunHead(std::u16string_view run, bool unread, OnWord&& onWord) {
    if (const std::size_t phrase = PhraseEnd(run, kLongestRun)) {
        walkPiece(run.substr(0, phrase), unread, onWord);
        return phrase;
    }
    // No blank: the words of the whole window, of which those well before its end are
    // the words of the line.
    const std::size_t window = utf::IsHighSurrogate(run[kLongestRun - 1]) ? kLongestRun - 1 : kLongestRun;
    // The window gives up a last unit that is a high surrogate, so no pair is split between two
    // heads.
    detail::Stretch stretch(run.substr(0, window));
    analyse(stretch);
    const std::size_t seen = stretch.read().size();
    std::size_t cut = 0;
    // Words near the end might be cut differently if more text followed. Were seen 100 and
    // kCutOverlap 10, a word ending at 90 would be kept and one ending at 91 would stop the loop.
    for (const Word& word : stretch.words) {
        if (word.end() + kCutOverlap > seen) break;
        cut = word.end();
    }
    // A single word as long as the window (one kind of character MeCab does not know)
    // ends at a word boundary that MeCab found at all.
    if (cut == 0)
        for (const Word& word : stretch.words)
            if (word.end() < seen) cut = word.end();
    // With no word boundary inside the window, all of it is taken, rather than a head of no
    // length.
    if (cut == 0) cut = seen;
    return stretch.forEachRead(cut, unread, onWord);
}

template <typename OnWord>
void KanjiReader::walkPiece(std::u16string_view piece, bool unread, OnWord&& onWord) {
    // Only words holding kanji are reported, even with `unread`, so other pieces never cost a
    // parse.
    if (!ContainsKanji(piece)) return;
    detail::Stretch stretch(piece);
    analyse(stretch);
    stretch.forEachRead(stretch.read().size(), unread, onWord);
}

void KanjiReader::Read(std::u16string_view text, std::u16string& out) {
    out.reserve(out.size() + text.size());
    ReadingsWriter writer(text, out);
    walk(text, false, [&](Word&& word) { writer.Replace(word); });
    // Copies what follows the last word; a text without kanji is copied whole here.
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
    // Stops at the head: the rest of the run is left for the caller to read.
    writer.CopyTo(head);
    return head;
}

// Builds the UTF-8 piece by piece, so its size at each edge of a ruby's base is that edge in
// bytes: a base at 2 to 4 among six three-byte kanji gives boundaries 6 and 12. The rubies must
// come in order without overlap, or `at - done` would wrap around.
void KanjiReader::analyse(detail::Stretch& stretch) {
    const std::u16string_view text = stretch.read();
    utf8_.clear();
    // A ruby's base is cut from its neighbours: where MeCab must start and end words.
    boundaries_.clear();
    std::size_t done = 0;
    for (const detail::Stretch::Given& given : stretch.rubies)
        for (const std::size_t at : {given.start, given.end}) {
            utf::AppendUtf8(text.substr(done, at - done), utf8_);
            done = at;
            // The two ends of the text are word boundaries anyway and are not listed.
            if (at > 0 && at < text.size()) boundaries_.push_back(utf8_.size());
        }
    utf::AppendUtf8(text.substr(done), utf8_);
    mecab_->parse(mecab_->lattice, utf8_, MECAB_ONE_BEST, boundaries_);
    mecab_->readPath(mecab_->lattice, utf8_, text, lexicon_.get(), stretch.words, *scratch_);
    stretch.giveRubies();
}

}  // namespace reading
