#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace render {

// A list that grows in blocks of its own: growing it never moves what it already holds, so a list
// of a hundred thousand items fills over several calls without one of them copying it all into
// memory touched for the first time. Cleared, it keeps its blocks for the next fill.
//
// Copies share their blocks: a block is copied only as a list changes it (the first write through
// a list whose block another list also holds), so that lists that differ in a few items share
// the rest. Lists that share blocks may be read on different threads, each list itself belonging
// to one.
template <class T, std::size_t kBlock = 4096>
class ChunkedList {
public:
    static constexpr std::size_t kBlockSize = kBlock;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const T& operator[](std::size_t i) const { return (*blocks_[i / kBlock])[i % kBlock]; }
    T& operator[](std::size_t i) { return own(i / kBlock)[i % kBlock]; }

    void push_back(T value)
    {
        const std::size_t block = size_ / kBlock;
        if (block == blocks_.size()) {
            blocks_.push_back(std::make_shared<std::vector<T>>());
            blocks_.back()->reserve(kBlock);
        }
        own(block).push_back(std::move(value));
        ++size_;
    }

    // Appends block `block` of `other`, shared: this list must end at a block's end, and the
    // block must be full or the last of `other`.
    void appendBlockOf(const ChunkedList& other, std::size_t block)
    {
        const std::size_t at = size_ / kBlock;
        if (at < blocks_.size())
            blocks_[at] = other.blocks_[block];
        else
            blocks_.push_back(other.blocks_[block]);
        size_ += other.blocks_[block]->size();
    }
    // The block holding item i is the same memory in both lists.
    bool sharesBlockWith(const ChunkedList& other, std::size_t i) const
    {
        const std::size_t b = i / kBlock;
        return b < blocks_.size() && b < other.blocks_.size() && blocks_[b] == other.blocks_[b];
    }

    void clear()
    {
        for (std::shared_ptr<std::vector<T>>& b : blocks_) {
            if (b.use_count() == 1) {
                b->clear();
            } else {
                b = std::make_shared<std::vector<T>>();
                b->reserve(kBlock);
            }
        }
        size_ = 0;
    }

private:
    std::vector<T>& own(std::size_t block)
    {
        std::shared_ptr<std::vector<T>>& b = blocks_[block];
        if (b.use_count() > 1) {
            auto copy = std::make_shared<std::vector<T>>();
            copy->reserve(kBlock);
            copy->assign(b->begin(), b->end());
            b = std::move(copy);
        }
        return *b;
    }

    std::vector<std::shared_ptr<std::vector<T>>> blocks_;
    std::size_t size_ = 0;
};

}  // namespace render
