#include "winapi/largepages.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

void FreeLargePages::operator()(char *block) const
{
    std::free(block);
}

LargePageBlock allocateLargePages(std::size_t bytes, std::size_t alignment)
{
    char *block = static_cast<char *>(std::aligned_alloc(alignment, bytes));
    if (!block)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (alignment >= kLargePageBytes)
        madvise(block, bytes, MADV_HUGEPAGE); // only advice
#endif
    return LargePageBlock(block);
}

void populatePages(char *start, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    const auto first = reinterpret_cast<std::uintptr_t>(start) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(start) + bytes + kPage - 1) & ~(kPage - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE); // only advice
#else
    (void)start, (void)bytes;
#endif
}
