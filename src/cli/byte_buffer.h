#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <memory>

namespace cli {

// Bytes in memory allocated once and kept: a page touched again costs nothing, a fresh
// one a page fault (dear on virtual machines), and the threads' buffers are most of the
// filter's memory. Grows only for pieces longer than usual.
class ByteBuffer {
public:
    explicit ByteBuffer(qsizetype capacity) : bytes_(new char[std::size_t(capacity)]), capacity_(capacity) {}
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    qsizetype size() const { return size_; }
    // Room for `more` bytes after the first size(); returns where they go.
    char* Extend(qsizetype more) {
        if (size_ + more > capacity_) {
            const qsizetype capacity = std::max(2 * capacity_, size_ + more);
            std::unique_ptr<char[]> bigger(new char[std::size_t(capacity)]);
            std::memcpy(bigger.get(), bytes_.get(), std::size_t(size_));
            bytes_ = std::move(bigger);
            capacity_ = capacity;
        }
        return bytes_.get() + size_;
    }
    void Resize(qsizetype size) { size_ = size; }  // within what Extend made room for
    // Drops the first n bytes.
    void Drop(qsizetype n) {
        std::memmove(bytes_.get(), bytes_.get() + n, std::size_t(size_ - n));
        size_ -= n;
    }

private:
    std::unique_ptr<char[]> bytes_;
    qsizetype capacity_;
    qsizetype size_ = 0;
};

}  // namespace cli
