/*
 * Works out where words stand once their kanji have given way to readings, and builds the menu for
 * changing a reading afterwards. PlacedReadWords turns the reading step's words into area
 * positions. ReadingsAt starts from such a word, if it still stands, or from kanji in the line,
 * and asks the word source for candidates. AsRead gives that source the line with its kanji back
 * and maps the candidates' spans to the area again. A reading held by ChosenReadings goes in front
 * at the end.
 */
#include "reading_menu.h"

#include <algorithm>

namespace {

using Word = ReadWordMemory::Word;

// The line with the words read in it given back their kanji, and where each word stands
// in both: a stretch of the line as read maps to the area where it starts and ends at a
// word's ends or outside words.
class AsRead {
public:
    // The words must lie inside the line, in ascending order and without overlap: otherwise `at -
    // copied` wraps around and the pieces no longer match the text.
    AsRead(std::u16string_view line, int lineStart, const std::vector<Word>& words) : lineStart_(lineStart) {
        std::size_t copied = 0;
        for (const Word& word : words) {
            const std::size_t at = std::size_t(word.start - lineStart);
            text_ += line.substr(copied, at - copied);
            pieces_.push_back({text_.size(), text_.size() + word.original.size(), word.start, word.end()});
            text_ += word.original;
            copied = at + word.reading.size();
        }
        text_ += line.substr(copied);
    }

    const std::u16string& text() const { return text_; }
    // The area's position of `at` in the line as read; nothing inside a word's kanji.
    std::optional<int> area(std::size_t at) const {
        int shift = 0;
        for (const Piece& piece : pieces_) {
            if (at < piece.from) break;
            if (at == piece.from) return piece.start;
            if (at < piece.to) return std::nullopt;
            if (at == piece.to) return piece.end;
            // Taken from absolute positions, so it already includes the words before. With 今日 read
            // as きょう at the start of a line at 10, offset 2 maps to 13, and offset 3 to 10 + 3 + 1
            // = 14.
            shift = piece.end - lineStart_ - int(piece.to);
        }
        return lineStart_ + int(at) + shift;
    }
    std::optional<std::size_t> asRead(int start) const {
        for (const Piece& piece : pieces_)
            if (piece.start == start) return piece.from;
        return std::nullopt;
    }

private:
    struct Piece {
        std::size_t from, to;  // in the line as read
        int start, end;        // in the area
    };
    int lineStart_;
    std::u16string text_;
    std::vector<Piece> pieces_;
};

}  // namespace

std::vector<ReadWordMemory::Word> PlacedReadWords(std::u16string_view source, const std::vector<reading::Word>& words,
                                                  int base) {
    std::vector<Word> placed;
    placed.reserve(words.size());
    std::ptrdiff_t grown = 0;
    std::ptrdiff_t breaks = 0;  // CR LF pairs, each one position in the area
    std::size_t scanned = 0;
    for (const reading::Word& word : words) {
        // The scan goes on from the previous word's start, so each pair counts once; this needs
        // the words in ascending order.
        for (std::size_t i = scanned; i < word.start; ++i)
            if (source[i] == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ++breaks;
        scanned = word.start;
        // For 今日, CR LF, 晴 at base 0, with 今日 read as きょう, 晴 is at 4 in the source and stays at 4:
        // one unit grown, one break taken off.
        const int start = int(base + std::ptrdiff_t(word.start) + grown - breaks);
        placed.push_back({start, word.reading, std::u16string(source.substr(word.start, word.length))});
        grown += std::ptrdiff_t(word.reading.size()) - std::ptrdiff_t(word.length);
    }
    return placed;
}

void ChosenReadings::Chose(std::u16string original, std::u16string reading) {
    // A reading equal to the kanji is not stored, and an earlier choice for that kanji stays.
    if (original.empty() || reading == original) return;
    chosen_[std::move(original)] = std::move(reading);
}

const std::u16string* ChosenReadings::For(std::u16string_view original) const {
    const auto found = chosen_.find(original);
    return found == chosen_.end() ? nullptr : &found->second;
}

std::optional<WordReadings> ReadingsAt(std::u16string_view line, int lineStart, const ReadWordMemory& memory, int position,
                                       bool character, const WordSource& source, const ChosenReadings& chosen) {
    // The position just past the last character is accepted, since a caret can stand there.
    if (position < lineStart || position > lineStart + int(line.size())) return std::nullopt;
    // The text may have changed since the word was remembered, so its reading must still be found
    // there. The bounds are tested first because `substr` throws when it starts past the end.
    const auto standsThere = [&](const Word& word) {
        return word.start >= lineStart && word.end() <= lineStart + int(line.size()) &&
               line.substr(std::size_t(word.start - lineStart), word.reading.size()) == word.reading;
    };
    WordReadings found;
    std::vector<Word> standing;
    const Word* read = character ? memory.Holding(position) : memory.At(position);
    if (read && standsThere(*read)) {
        for (Word& word : memory.Within(lineStart, lineStart + int(line.size())))
            if (standsThere(word)) standing.push_back(std::move(word));
        found = {read->start, read->reading, read->original, {}};
    } else {
        // Here `standing` stays empty, so the line is passed on unchanged and offsets differ from
        // the area only by `lineStart`.
        const std::optional<reading::TextSpan> span =
            source.kanjiWordAt(line, std::size_t(position - lineStart), character);
        if (!span) return std::nullopt;
        const std::u16string word(line.substr(span->start, span->length));
        found = {lineStart + int(span->start), word, word, {}};
    }
    const AsRead asRead(line, lineStart, standing);
    const std::optional<std::size_t> from = standing.empty() ? std::size_t(found.start - lineStart) : asRead.asRead(found.start);
    if (!from) return std::nullopt;
    // The length is that of the kanji, not of the reading, because this text has the kanji back.
    std::vector<reading::WordReader::Candidate> candidates = source.candidates(asRead.text(), {*from, found.original.size()});

    // Each offer where it goes in the area, unless it would cut a word read or change nothing.
    for (reading::WordReader::Candidate& candidate : candidates) {
        const std::optional<int> start = asRead.area(candidate.span.start);
        const std::optional<int> end = asRead.area(candidate.span.start + candidate.span.length);
        // A candidate may span more or less than the word; an end inside another word's kanji has
        // no place in the area.
        if (!start || !end) continue;
        ReadingChoice choice{*start, std::u16string(line.substr(std::size_t(*start - lineStart), std::size_t(*end - *start))),
                             std::move(candidate.reading),
                             asRead.text().substr(candidate.span.start, candidate.span.length)};
        if (choice.replacement == choice.written ||
            std::find(found.choices.begin(), found.choices.end(), choice) != found.choices.end())
            continue;
        found.choices.push_back(std::move(choice));
    }
    if (const std::u16string* before = chosen.For(found.original); before && *before != found.written) {
        const ReadingChoice again{found.start, found.written, *before, found.original};
        // An equal offer is removed first, so the earlier choice moves to the front instead of
        // appearing twice.
        std::erase(found.choices, again);
        found.choices.insert(found.choices.begin(), again);
    }
    return found;
}
