#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The words of a text area that the reading step replaced, each with what it was, so that
// the user can choose another reading or the kanji back, as with an input method. Follows
// the area's edits (a word the user types into is the user's text now and is forgotten)
// and its undo history (an undone step brings back the words that went with the text it
// returns to). Plain C++: it only follows what it is told. Places are the area's document
// positions.
class ReadWordMemory {
public:
    struct Word {
        int start = 0;
        std::u16string reading;   // as it stands in the area
        std::u16string original;  // what it was: the kanji as written
        int end() const { return start + int(reading.size()); }
        bool operator==(const Word&) const = default;
    };

    // `word` was just written in place of `original`; a word it overlaps is forgotten.
    void Remember(Word word);

    // Whether `reading` stands at `start` in the text as it is now.
    using StandsAt = std::function<bool(std::u16string_view reading, int start)>;

    // At `position`, `removed` characters gave way to `added`: the words after it move, a
    // word it reaches into is forgotten. Bordering a word changes nothing of it. The span
    // may be told wider than what changed (a text area tells a whole line for a typed
    // character): of the words within it, those still standing where they stood before
    // it, and after them those standing where the change moved them, are kept.
    void Changed(int position, int removed, int added, const StandsAt& stands);

    // The word at caret `position`: the one it stands in or before, else the one ending
    // there; nullptr when there is none.
    const Word* At(int position) const;

    // The words within [from, to), in order.
    std::vector<Word> Within(int from, int to) const;

    // The area's undo history: a new step starts from the words as they stand; an undo or a
    // redo brings back the words as they were when its text was last left.
    void StepAdded();
    void Undone();
    void Redone();

private:
    using Words = std::vector<Word>;  // by place, none overlapping
    // Copied before a change only while an undo state shares it.
    Words& own();

    std::shared_ptr<Words> current_ = std::make_shared<Words>();
    std::vector<std::shared_ptr<Words>> states_;  // [i]: the words with i steps done
    std::size_t done_ = 0;
};
