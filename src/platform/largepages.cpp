/*
 * Allocates aligned blocks that free themselves, with a huge page hint for large alignments.
 */
#include "platform/largepages.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

void FreeLargePages::operator()(char *block) const
{
    // Memory from aligned_alloc must go back through free, not delete.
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
