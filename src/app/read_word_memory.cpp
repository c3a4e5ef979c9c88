#include "read_word_memory.h"

#include <algorithm>

ReadWordMemory::Words& ReadWordMemory::own() {
    if (current_.use_count() > 1) current_ = std::make_shared<Words>(*current_);
    return *current_;
}

void ReadWordMemory::Remember(Word word) {
    if (word.reading.empty() || word.reading == word.original) return;
    Words& words = own();
    const int start = word.start;
    const int end = word.end();
    std::erase_if(words, [&](const Word& w) { return w.start < end && start < w.end(); });
    const auto at = std::lower_bound(words.begin(), words.end(), start,
                                     [](const Word& w, int place) { return w.start < place; });
    words.insert(at, std::move(word));
}

void ReadWordMemory::Changed(int position, int removed, int added, const StandsAt& stands) {
    if (current_->empty()) return;
    const int changeEnd = position + removed;
    const int moved = added - removed;
    // Nothing to do for words before the change, which is where typing usually happens
    // last: only the words from the change on are looked at.
    const auto first = std::lower_bound(current_->begin(), current_->end(), position,
                                        [](const Word& w, int place) { return w.end() <= place; });
    if (first == current_->end()) return;
    const auto skip = first - current_->begin();
    Words& words = own();
    const auto from = words.begin() + skip;
    // The words the change reaches: from here on, those that start before it ends (one
    // that starts where it ends, an insertion just before it, only moves).
    const auto after = std::lower_bound(from, words.end(), changeEnd,
                                        [](const Word& w, int place) { return w.start < place; });
    auto kept = from;
    while (kept != after && stands(kept->reading, kept->start)) ++kept;
    const int keptEnd = kept == from ? position : std::prev(kept)->end();
    auto movedFrom = after;
    while (movedFrom != kept && std::prev(movedFrom)->start + moved >= keptEnd &&
           stands(std::prev(movedFrom)->reading, std::prev(movedFrom)->start + moved))
        --movedFrom;
    for (auto it = movedFrom; it != words.end(); ++it) it->start += moved;
    words.erase(kept, movedFrom);
}

const ReadWordMemory::Word* ReadWordMemory::At(int position) const {
    const auto it = std::lower_bound(current_->begin(), current_->end(), position,
                                     [](const Word& w, int place) { return w.end() <= place; });
    if (it != current_->end() && it->start <= position) return &*it;
    if (it != current_->begin() && std::prev(it)->end() == position) return &*std::prev(it);
    return nullptr;
}

std::vector<ReadWordMemory::Word> ReadWordMemory::Within(int from, int to) const {
    std::vector<Word> found;
    for (const Word& word : *current_)
        if (word.start >= from && word.end() <= to) found.push_back(word);
    return found;
}

void ReadWordMemory::StepAdded() {
    states_.resize(done_);
    states_.push_back(current_);
    ++done_;
}

void ReadWordMemory::Undone() {
    if (done_ == 0) return;
    states_.resize(std::max(states_.size(), done_ + 1));
    states_[done_] = current_;
    --done_;
    current_ = states_[done_] ? states_[done_] : std::make_shared<Words>();
}

void ReadWordMemory::Redone() {
    states_.resize(std::max(states_.size(), done_ + 1));
    states_[done_] = current_;
    ++done_;
    current_ = done_ < states_.size() && states_[done_] ? states_[done_] : std::make_shared<Words>();
}
