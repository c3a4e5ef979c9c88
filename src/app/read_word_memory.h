#pragma once

#include <functional>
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
    // Words just written, in order and apart, as one edit.
    void Remember(std::vector<Word> words);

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
    // The word that holds the character at `position`; nullptr when none does.
    const Word* Holding(int position) const;

    // The words within [from, to), in order.
    std::vector<Word> Within(int from, int to) const;

    // The area's text was replaced as a whole (a file loaded or dropped, the areas
    // swapped): no word stands for the kanji it read any more, as one edit of the step.
    void Forget();

    // The area's undo history: a new step starts; an undo or a redo takes back or makes
    // again what its step did to the words.
    void StepAdded();
    void Undone();
    void Redone();

private:
    // What one call did, to be taken back and made again: at `index`, `takenCount` words
    // gave way to `putCount` others; then the words from `movedFrom` on moved by `moved`. The words
    // out of the list are kept here, and nowhere else: each word is held once.
    struct Edit {
        std::size_t index = 0;
        std::size_t takenCount = 0;
        std::size_t putCount = 0;
        std::vector<Word> out;  // the taken words while done, the put ones while undone
        std::size_t movedFrom = 0;
        int moved = 0;
    };
    void apply(Edit& edit);
    void revert(Edit& edit);
    // Applies `edit`, whose `out` holds the words it puts, and keeps it in the current step.
    void record(Edit edit);

    std::vector<Word> words_;  // by place, none overlapping
    // Each step's edits, rather than the words after each: a step costs what it changed,
    // not what the text holds.
    std::vector<std::vector<Edit>> steps_;
    std::size_t done_ = 0;
};
