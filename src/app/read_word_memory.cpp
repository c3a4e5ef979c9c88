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

void ReadWordMemory::Changed(int position, int removed, int added) {
    if (current_->empty()) return;
    const int changeEnd = position + removed;
    // Nothing to do for words before the change, which is where typing usually happens
    // last: only the words from the change on are looked at.
    const auto first = std::lower_bound(current_->begin(), current_->end(), position,
                                         [](const Word& w, int place) { return w.end() <= place; });
    if (first == current_->end()) return;
    const auto skip = first - current_->begin();
    Words& words = own();
    const auto from = words.begin() + skip;
    // From here on, a word that starts before the change ends is reached by it; one that
    // starts where it ends (an insertion just before it) only moves.
    const auto reached = std::remove_if(from, words.end(), [&](const Word& w) { return w.start < changeEnd; });
    words.erase(reached, words.end());
    for (auto it = from; it != words.end(); ++it) it->start += added - removed;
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
