// The profile functions over any file content: reading a value, the list of
// sections and the list of keys never reads or writes past the buffer and
// always ends the text with a NUL; after a write of a plain value that the
// functions accept, reading it back gives that value.
//
// Input layout: one byte choosing the section and key from small tables, then
// the file's bytes.
#include "fuzz_support.h"
#include "winapi/profile.h"

#include <cstring>
#include <vector>

namespace {

const char *const kSections[] = {"Melodrop", "iTunes", "melodrop", "", " Melodrop ", "a]b"};
const char *const kKeys[] = {"Playlist", "PATHTO", "playlist", "", "Path=", ";x"};
constexpr char kFile[] = "fuzz.ini";
constexpr char kValue[] = "Neue Liste 42";

// Reads into a buffer with guard bytes on both sides and checks them and the
// terminating NUL.
void checkedRead(const char *section, const char *key, DWORD size)
{
    std::vector<char> area(size + 32, '\x5A');
    char *buffer = area.data() + 16;
    const DWORD length = GetPrivateProfileStringA(section, key, "dflt", buffer, size, kFile);
    for (std::size_t i = 0; i < 16; ++i) {
        if (area[i] != '\x5A' || area[16 + size + i] != '\x5A')
            fuzzsupport::fail("the profile read wrote outside its buffer");
    }
    if (size == 0)
        return;
    if (length >= size)
        fuzzsupport::fail("the returned length reaches past the buffer");
    if (buffer[length] != '\0')
        fuzzsupport::fail("the text is not ended by a NUL");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzsupport::enterScratchFolder();
    if (size < 1)
        return 0;
    const unsigned choice = data[0];
    const char *section = kSections[(choice & 0x0F) % (sizeof kSections / sizeof *kSections)];
    const char *key = kKeys[(choice >> 4) % (sizeof kKeys / sizeof *kKeys)];
    std::string path = std::string("melodrop/") + kFile;
    fuzzsupport::writeInput(path.c_str(), data + 1, size - 1);

    for (DWORD bufferSize : {DWORD(0), DWORD(1), DWORD(2), DWORD(7), DWORD(2048)}) {
        checkedRead(section, key, bufferSize);
        checkedRead(section, nullptr, bufferSize);
        checkedRead(nullptr, nullptr, bufferSize);
    }

    // Plain names only: the read-back property holds for them on any content.
    if (std::strcmp(section, "Melodrop") == 0 && std::strcmp(key, "Playlist") == 0) {
        if (WritePrivateProfileStringA(section, key, kValue, kFile)) {
            char buffer[2048];
            GetPrivateProfileStringA(section, key, "", buffer, sizeof buffer, kFile);
            if (std::strcmp(buffer, kValue) != 0)
                fuzzsupport::fail("a written value does not read back");
        }
    }
    return 0;
}
