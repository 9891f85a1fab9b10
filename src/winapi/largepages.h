#pragma once
// Memory that the system may back with large pages: a block on a large-page
// boundary, advised as such. Every fresh small page costs a fault; a block
// filled from end to end costs one per large page instead, where the system
// gives them. Only advice: small pages serve as well.
#include <cstddef>
#include <memory>

inline constexpr std::size_t kLargePageBytes = std::size_t(2) << 20;

struct FreeLargePages
{
    void operator()(char *block) const;
};
using LargePageBlock = std::unique_ptr<char, FreeLargePages>;

// A block of `bytes` (a multiple of `alignment`, a power of two of at least a
// page) on an `alignment` boundary; raises std::bad_alloc when there is no room.
LargePageBlock allocateLargePages(std::size_t bytes, std::size_t alignment = kLargePageBytes);

// Makes the pages of [start, start + bytes) present in one call (rounded out
// to whole pages), where the system can: each page that is first touched
// otherwise costs a fault of its own. Only advice.
void populatePages(char *start, std::size_t bytes);
