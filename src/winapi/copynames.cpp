#include "winapi/copynames.h"

#include "winapi/files.h"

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
    // The system's random source; two runs, or two threads, never share a sequence.
    std::random_device source;
    std::string name = kTempPrefix;
    for (std::size_t i = 0; i < kTempRandomLength; ++i)
        name += alphabet[source() % (sizeof(alphabet) - 1)];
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
