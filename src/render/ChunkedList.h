#pragma once

#include <cstddef>
#include <vector>

namespace render {

// A list that grows in blocks of its own: growing it never moves what it already holds, so a list
// of a hundred thousand items fills over several calls without one of them copying it all into
// memory touched for the first time. Cleared, it keeps its blocks for the next fill.
template <class T, std::size_t kBlock = 4096>
class ChunkedList {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    T& operator[](std::size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    const T& operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }

    void push_back(T value)
    {
        const std::size_t block = size_ / kBlock;
        if (block == blocks_.size()) {
            blocks_.emplace_back();
            blocks_.back().reserve(kBlock);
        }
        blocks_[block].push_back(std::move(value));
        ++size_;
    }

    void clear()
    {
        for (std::vector<T>& b : blocks_)
            b.clear();
        size_ = 0;
    }

private:
    std::vector<std::vector<T>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace render
