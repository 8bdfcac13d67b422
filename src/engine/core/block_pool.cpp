/*
 * Keeps freed blocks on per-thread lists linked through the blocks' own first bytes, so the lists
 * need no lock. allocate() pops from the size's class and release() pushes back, so both must be
 * given the same size.
 */
#include "engine/core/block_pool.hpp"

#include <array>

namespace fr::block_pool {

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = kLargest / kStep;

struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    std::array<FreeBlock*, kClasses> heads{};
    ~Lists();
};

// Set once this thread's lists are gone (a static destructor may still free a block after that).
thread_local bool t_lists_gone = false;
thread_local Lists t_lists;

Lists::~Lists() {
    t_lists_gone = true;
    for (FreeBlock*& head : heads) {
        while (head) {
            FreeBlock* next = head->next;
            ::operator delete(head);
            head = next;
        }
    }
}

std::size_t class_of(std::size_t size) {
    // Rounds up, counting from 0: sizes 1 to 16 give 0, 17 gives 1, 1024 gives 63. Size 0 would
    // wrap.
    return (size + kStep - 1) / kStep - 1;
}


}  // namespace

void* allocate(std::size_t size) {
    if (!kRecycles || size == 0 || size > kLargest || t_lists_gone) return ::operator new(size);
    const std::size_t k = class_of(size);
    FreeBlock*& head = t_lists.heads[k];
    if (FreeBlock* block = head) {
        head = block->next;
        return block;
    }
    // Takes the whole class size, so a block made for 20 bytes holds 32 and can later serve 17 to
    // 32.
    return ::operator new((k + 1) * kStep);
}

void release(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!kRecycles || size == 0 || size > kLargest || t_lists_gone) {
        ::operator delete(block);
        return;
    }
    FreeBlock*& head = t_lists.heads[class_of(size)];
    head = ::new (block) FreeBlock{head};
}

}  // namespace fr::block_pool
