// Large tables on Windows: aligned blocks from the C runtime. Large pages
// need a right that programs are not given by default; small pages serve.
#include "winapi/largepages.h"

#include <malloc.h>
#include <new>

void FreeLargePages::operator()(char *block) const
{
    _aligned_free(block);
}

LargePageBlock allocateLargePages(std::size_t bytes, std::size_t alignment)
{
    char *block = static_cast<char *>(_aligned_malloc(bytes, alignment));
    if (!block)
        throw std::bad_alloc();
    return LargePageBlock(block, FreeLargePages{bytes});
}

void populatePages(char *, std::size_t)
{ }
