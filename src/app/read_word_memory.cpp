/*
 * Keeps a sorted list of replaced words in step with a text's edits and its undo history.
 * Remember, Changed and Forget each describe their effect as one Edit, which record applies and
 * files under the current step. Undone and Redone then replay those edits backwards or forwards
 * without looking at the text. The binary searches rely on the words being in order and not
 * overlapping, so each edit has to preserve that. StepAdded must come before the changes that
 * belong to its step, or they are filed under the step before.
 */
#include "read_word_memory.h"

#include <algorithm>

namespace {

using Word = ReadWordMemory::Word;

// The first word ending after `place`.
template <typename Words>
auto FirstEndingAfter(Words& words, int place) {
    // Words in order and apart have rising ends too, which the search needs. With words over [2,
    // 4) and [4, 6), place 4 finds the second, since the first ends at 4 and not after it.
    return std::lower_bound(words.begin(), words.end(), place, [](const Word& w, int at) { return w.end() <= at; });
}

// Swaps words[index, index + count) for `out`'s words; `out` then holds those.
void Exchange(std::vector<Word>& words, std::size_t index, std::size_t count, std::vector<Word>& out) {
    const auto at = words.begin() + std::ptrdiff_t(index);
    std::vector<Word> leaving(std::make_move_iterator(at), std::make_move_iterator(at + std::ptrdiff_t(count)));
    words.erase(at, at + std::ptrdiff_t(count));
    // The insertion point is worked out again from the index because erase invalidated the
    // iterator.
    words.insert(words.begin() + std::ptrdiff_t(index), std::make_move_iterator(out.begin()),
                 std::make_move_iterator(out.end()));
    out = std::move(leaving);
}

}  // namespace

void ReadWordMemory::apply(Edit& edit) {
    Exchange(words_, edit.index, edit.takenCount, edit.out);
    // `movedFrom` counts in the list as it is after the exchange, so the exchange has to come
    // first.
    for (std::size_t i = edit.movedFrom; i < words_.size(); ++i) words_[i].start += edit.moved;
}

void ReadWordMemory::revert(Edit& edit) {
    // The exact reverse of apply: the shift is undone while the list still has the numbering
    // `movedFrom` refers to, and only then are the words swapped back.
    for (std::size_t i = edit.movedFrom; i < words_.size(); ++i) words_[i].start -= edit.moved;
    Exchange(words_, edit.index, edit.putCount, edit.out);
}

// Before the first step there is nothing to take back to.
void ReadWordMemory::record(Edit edit) {
    // Taken before apply, which refills `out` with the words that left; revert needs this count to
    // know how many to remove.
    edit.putCount = edit.out.size();
    apply(edit);
    if (done_ > 0) steps_[done_ - 1].push_back(std::move(edit));
}

void ReadWordMemory::Remember(Word word) {
    std::vector<Word> words;
    words.push_back(std::move(word));
    Remember(std::move(words));
}

void ReadWordMemory::Remember(std::vector<Word> words) {
    // A word without a reading, or one whose reading equals its original, offers nothing to go
    // back to.
    std::erase_if(words, [](const Word& w) { return w.reading.empty() || w.reading == w.original; });
    if (words.empty()) return;
    const int start = words.front().start;
    const int end = words.back().end();
    Edit edit;
    const auto from = FirstEndingAfter(words_, start);
    // The range taken out is every word overlapping the span from the first new word to the last,
    // including old words in the gaps between new ones.
    const auto to = std::lower_bound(from, words_.end(), end, [](const Word& w, int at) { return w.start < at; });
    edit.index = std::size_t(from - words_.begin());
    edit.takenCount = std::size_t(to - from);
    edit.out = std::move(words);
    // `moved` stays 0 here: the text change itself is reported through Changed, so no word is
    // shifted twice.
    edit.movedFrom = words_.size();
    record(std::move(edit));
}

void ReadWordMemory::Changed(int position, int removed, int added, const StandsAt& stands) {
    const int changeEnd = position + removed;
    const int moved = added - removed;
    // Words before the change stay as they are, which is where typing usually happens
    // last: only the words from the change on are looked at.
    const auto from = FirstEndingAfter(words_, position);
    if (from == words_.end()) return;
    // The words the change reaches: from here on, those that start before it ends (one
    // that starts where it ends, an insertion just before it, only moves).
    const auto after = std::lower_bound(from, words_.end(), changeEnd,
                                        [](const Word& w, int at) { return w.start < at; });
    // Leading words that still stand at their old place are kept, up to the first that does not.
    auto kept = from;
    while (kept != after && stands(kept->reading, kept->start)) ++kept;
    // A moved word may not start before this place, or it would overlap the last word kept.
    const int keptEnd = kept == from ? position : std::prev(kept)->end();
    // Works back from the end of the reach over words found at their shifted place. Say a
    // 10-character line is told as removed 10, added 11 after typing at 5, with words at [1, 3)
    // and [7, 9): the first is kept, the second is found at 8, and none is forgotten.
    auto movedFrom = after;
    while (movedFrom != kept && std::prev(movedFrom)->start + moved >= keptEnd &&
           stands(std::prev(movedFrom)->reading, std::prev(movedFrom)->start + moved))
        --movedFrom;
    // No word is lost and none changes place, so no empty edit is filed.
    if (kept == movedFrom && (moved == 0 || movedFrom == words_.end())) return;
    Edit edit;
    edit.index = std::size_t(kept - words_.begin());
    edit.takenCount = std::size_t(movedFrom - kept);
    // Once the taken words are gone, the first word to shift sits at `index` itself.
    edit.movedFrom = edit.index;
    edit.moved = moved;
    record(std::move(edit));
}

const ReadWordMemory::Word* ReadWordMemory::At(int position) const {
    const auto it = FirstEndingAfter(words_, position);
    if (it != words_.end() && it->start <= position) return &*it;
    // Only reached when no word holds the position, so between two adjoining words the one that
    // starts there wins.
    if (it != words_.begin() && std::prev(it)->end() == position) return &*std::prev(it);
    return nullptr;
}

const ReadWordMemory::Word* ReadWordMemory::Holding(int position) const {
    const auto it = FirstEndingAfter(words_, position);
    return it != words_.end() && it->start <= position ? &*it : nullptr;
}

void ReadWordMemory::Forget() {
    if (words_.empty()) return;
    Edit edit;
    edit.takenCount = words_.size();
    edit.movedFrom = 0;
    record(std::move(edit));
}

std::vector<ReadWordMemory::Word> ReadWordMemory::Within(int from, int to) const {
    std::vector<Word> found;
    // The search may begin with a word that starts before `from`; the test below drops words that
    // are only partly inside.
    for (auto it = FirstEndingAfter(words_, from); it != words_.end() && it->start < to; ++it)
        if (it->start >= from && it->end() <= to) found.push_back(*it);
    return found;
}

void ReadWordMemory::StepAdded() {
    // A new step after an undo discards the undone steps, which can no longer be redone.
    steps_.resize(done_);
    steps_.emplace_back();
    ++done_;
}

void ReadWordMemory::Undone() {
    if (done_ == 0) return;
    --done_;
    std::vector<Edit>& edits = steps_[done_];
    // Last edit first, because each edit's indexes refer to the list its predecessors left.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) revert(*it);
}

void ReadWordMemory::Redone() {
    if (done_ >= steps_.size()) return;
    // apply left the taken words in `out` and revert put the others back there, so the same Edit
    // can be made again any number of times.
    for (Edit& edit : steps_[done_]) apply(edit);
    ++done_;
}
