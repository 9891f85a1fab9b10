// Blocks for the tables of the library: on their boundary, writable from end
// to end, and, on Linux, advised for large pages exactly when they are aligned
// to one (a block of small chunks takes small pages whatever the system
// would give it).
#include "winapi/largepages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef __linux__
// The VmFlags of the mapping of /proc/self/smaps that holds the address.
std::string mappingFlags(const void *address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8);
    }
    return {};
}

bool hasFlag(const std::string &flags, const std::string &flag)
{
    std::istringstream words(flags);
    std::string word;
    while (words >> word) {
        if (word == flag)
            return true;
    }
    return false;
}
#endif

TEST(LargePagesTest, BlocksOnTheirBoundaryWithTheirAdvice)
{
    struct Case
    {
        const char *name;
        std::size_t bytes;
        std::size_t alignment;
    };
    const std::vector<Case> cases = {
        {"SmallChunk", std::size_t(64) << 10, 4096},
        {"LargerSmallChunk", std::size_t(1) << 20, 4096},
        {"OneLargePage", kLargePageBytes, kLargePageBytes},
        {"ThreeLargePages", 3 * kLargePageBytes, kLargePageBytes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LargePageBlock block = allocateLargePages(c.bytes, c.alignment);
        ASSERT_NE(block.get(), nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % c.alignment, 0u);
        std::memset(block.get(), 0x5A, c.bytes);
        EXPECT_EQ(block.get()[0], 0x5A);
        EXPECT_EQ(block.get()[c.bytes - 1], 0x5A);
        populatePages(block.get() + 100, c.bytes - 200);
#ifdef __linux__
        const bool large = c.alignment >= kLargePageBytes;
        for (const char *at : {block.get(), block.get() + c.bytes - 1}) {
            const std::string flags = mappingFlags(at);
            EXPECT_EQ(hasFlag(flags, "hg"), large) << flags;
            EXPECT_EQ(hasFlag(flags, "nh"), !large) << flags;
        }
#endif
    }
}

} // namespace
