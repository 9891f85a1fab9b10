#include "winapi/largepages.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::uintptr_t kPage = 4096;

} // namespace

void FreeLargePages::operator()(char *block) const
{
    munmap(block, bytes);
}

// Each block is a mapping of its own, cut to its alignment, rather than an
// aligned block from malloc: malloc keeps a header in front of such a block,
// in the large page before it, which costs a whole large page where the
// system gives large pages to all memory (transparent large pages on
// "always"), and its mapping, merged with its neighbours, would take the
// large-page advice of a block beside it.
LargePageBlock allocateLargePages(std::size_t bytes, std::size_t alignment)
{
    const std::size_t slack = alignment > kPage ? alignment - kPage : 0;
    void *const mapped = mmap(nullptr, bytes + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t block = (start + alignment - 1) & ~(std::uintptr_t(alignment) - 1);
    if (block != start)
        munmap(mapped, block - start);
    if (start + slack != block)
        munmap(reinterpret_cast<void *>(block + bytes), start + slack - block);
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    // Only advice.
    madvise(reinterpret_cast<void *>(block), bytes, alignment >= kLargePageBytes ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
    return LargePageBlock(reinterpret_cast<char *>(block), FreeLargePages{bytes});
}

void populatePages(char *start, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes + kPage - 1) & ~(kPage - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE); // only advice
#else
    (void)start, (void)bytes;
#endif
}
