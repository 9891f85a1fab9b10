/*
 * Compares two files block by block through FileBytes, ending at the first difference, and probes
 * whether a file can be read at all.
 */
#include "winapi/filebytes.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t(1) << 16;

// Fills the buffer as far as the file reaches: a read may return less than
// asked before the end.
long long readFull(FileBytes &file, char *buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const long long n = file.read(buffer + done, size - done);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

} // namespace

std::optional<bool> sameBytes(const std::string &pathA, bool utf8A, const std::string &pathB, bool utf8B)
{
    FileBytes a;
    FileBytes b;
    if (!a.open(pathA, utf8A) || !b.open(pathB, utf8B))
        return std::nullopt;
    std::vector<char> blockA(kBlock);
    std::vector<char> blockB(kBlock);
    for (;;) {
        // Each block is filled up to the file's end, since a short read on one side alone would
        // pass for a difference.
        const long long n = readFull(a, blockA.data(), kBlock);
        const long long m = readFull(b, blockB.data(), kBlock);
        if (n < 0 || m < 0)
            return std::nullopt;
        // Files of 65536 and 65537 bytes with the same start match in the first round; the second
        // reads 0 against 1 and tells them apart.
        if (n != m || std::memcmp(blockA.data(), blockB.data(), static_cast<std::size_t>(n)) != 0)
            return false;
        if (n == 0)
            return true;
    }
}

bool readable(const std::string &windowsPath, bool utf8)
{
    FileBytes file;
    char byte = 0;
    // An empty file reads 0 bytes and still counts as readable.
    return file.open(windowsPath, utf8) && file.read(&byte, 1) >= 0;
}
