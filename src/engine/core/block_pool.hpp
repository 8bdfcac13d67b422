// BlockPool: keeps the memory of freed scene objects, components and life tokens for the next ones.
//
// Every scene load and every copied track piece frees a level's worth of these and makes as many again,
// a pattern the general heap serves slowly. Freed blocks wait on this thread's list for their size class
// (16-byte steps up to kLargest bytes) and the next request of that class takes one back; larger
// requests go to the heap. Blocks are single heap blocks, so one freed on another thread than the one
// that made it simply joins that thread's list. A thread's lists go back to the heap when it ends.
#pragma once

#include <cstddef>
#include <new>

namespace fr::block_pool {

inline constexpr std::size_t kLargest = 1024;

// Under the address sanitizer every block goes to the heap, so a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kRecycles = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kRecycles = false;
#else
inline constexpr bool kRecycles = true;
#endif
#else
inline constexpr bool kRecycles = true;
#endif

void* allocate(std::size_t size);
void release(void* block, std::size_t size) noexcept;

// Standard allocator over the pool (for std::allocate_shared).
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(block_pool::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { block_pool::release(p, n * sizeof(T)); }
    template <class U>
    friend bool operator==(const Allocator&, const Allocator<U>&) {
        return true;
    }
};

}  // namespace fr::block_pool
