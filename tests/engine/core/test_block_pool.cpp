#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "engine/core/block_pool.hpp"

namespace fr {
namespace {

TEST(BlockPool, HandsAFreedBlockToTheNextRequestOfItsSizeClass) {
    struct Case {
        std::size_t freed, asked;
        bool reused;
    };
    const Case cases[] = {
        {24, 24, true},
        {17, 32, true},
        {32, 33, false},
        {200, 193, true},
        {block_pool::kLargest, block_pool::kLargest - 15, true},
    };
    for (const Case& c : cases) {
        void* a = block_pool::allocate(c.freed);
        std::memset(a, 0xab, c.freed);  // the whole size is usable
        block_pool::release(a, c.freed);
        void* b = block_pool::allocate(c.asked);
        std::memset(b, 0xcd, c.asked);
        if (block_pool::kRecycles) {
            EXPECT_EQ(a == b, c.reused) << c.freed << " then " << c.asked;
        }
        block_pool::release(b, c.asked);
    }
}

TEST(BlockPool, LargeBlocksAndBlocksFreedOnAnotherThreadAreSafe) {
    void* large = block_pool::allocate(block_pool::kLargest + 1);
    std::memset(large, 1, block_pool::kLargest + 1);
    block_pool::release(large, block_pool::kLargest + 1);
    // Made here, freed on a thread that then ends: its lists go back to the heap without touching ours.
    void* block = block_pool::allocate(48);
    std::thread([block] { block_pool::release(block, 48); }).join();
    void* again = block_pool::allocate(48);
    std::memset(again, 2, 48);
    block_pool::release(again, 48);
}

}  // namespace
}  // namespace fr
