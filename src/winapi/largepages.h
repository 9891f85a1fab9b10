#pragma once
// Memory that the system may back with large pages: a block on a large-page
// boundary, advised as such. Every fresh small page costs a fault; a block
// filled from end to end costs one per large page instead, where the system
// gives them. Only advice: small pages serve as well.
#include <cstddef>
#include <memory>

inline constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

// Gives a block of allocateLargePages back; it knows the block's size (on
// Linux a block is a mapping of its own).
struct FreeLargePages
{
    std::size_t bytes = 0;
    void operator()(char *block) const;
};
using LargePageBlock = std::unique_ptr<char, FreeLargePages>;

// A block of `bytes` (a multiple of `alignment`, a power of two of at least a
// page) on an `alignment` boundary; raises std::bad_alloc when there is no room.
// A block aligned to a large page is advised for large pages; a smaller one
// for small pages only, also where the system gives large pages to any memory
// it can: such a block is filled a little at a time, and a large page would
// hold far more than it filled.
LargePageBlock allocateLargePages(std::size_t bytes, std::size_t alignment = kLargePageBytes);

// Makes the pages of [start, start + bytes) present in one call (rounded out
// to whole pages), where the system can: each page that is first touched
// otherwise costs a fault of its own. Only advice.
void populatePages(char *start, std::size_t bytes);
