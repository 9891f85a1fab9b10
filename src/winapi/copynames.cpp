#include "winapi/copynames.h"

#include "winapi/files.h"

#include <cstdint>
#include <random>

namespace {

constexpr char kTempPrefix[] = ".melodrop-copy-";
constexpr char kTempSuffix[] = ".tmp";
constexpr std::size_t kTempPrefixLength = sizeof(kTempPrefix) - 1;
constexpr std::size_t kTempSuffixLength = sizeof(kTempSuffix) - 1;
constexpr std::size_t kTempRandomLength = 8;

bool isTempNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

std::string copyTemporaryName()
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once per thread from the system's random source: two runs, or
    // two threads, never share a sequence. Asking that source for every name
    // cost more than the copy of a small file (a fresh std::random_device each
    // time). A name taken meanwhile is caught by the exclusive create.
    thread_local std::mt19937_64 source = [] {
        std::random_device seed;
        std::seed_seq seq{seed(), seed(), seed(), seed()};
        return std::mt19937_64(seq);
    }();
    std::string name = kTempPrefix;
    name.reserve(kTempPrefixLength + kTempRandomLength + kTempSuffixLength);
    std::uint64_t bits = source();
    for (std::size_t i = 0; i < kTempRandomLength; ++i, bits >>= 6)
        name += alphabet[(bits & 63) % (sizeof(alphabet) - 1)];
    name += kTempSuffix;
    return name;
}

bool isCopyTemporaryName(const std::string &name)
{
    if (name.size() != kTempPrefixLength + kTempRandomLength + kTempSuffixLength)
        return false;
    if (name.compare(0, kTempPrefixLength, kTempPrefix) != 0)
        return false;
    if (name.compare(kTempPrefixLength + kTempRandomLength, kTempSuffixLength, kTempSuffix) != 0)
        return false;
    for (std::size_t i = kTempPrefixLength; i < kTempPrefixLength + kTempRandomLength; ++i) {
        if (!isTempNameChar(name[i]))
            return false;
    }
    return true;
}
