#include "winapi/profile.h"

#include "common/cp1252.h"
#include "winapi/profilefile.h"
#include "winapi/profiletext.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// The file is edited as text: a write replaces only the changed line or
// inserts only the new lines, and every other byte stays as it was. A file
// that starts with FF FE is UTF-16LE and is edited in 16-bit units, so its
// other lines survive even where the ANSI code page has no character for them.
// An ANSI file is Windows-1252 on every system, whatever the system's own
// code page: a player's settings read the same on every PC.

namespace {

using namespace profiletext;
using profilefile::Failure;

// --- encodings ---------------------------------------------------------------

std::u16string toUtf16(const std::string &ansi)
{
    std::u16string out;
    out.reserve(ansi.size());
    for (char c : ansi)
        out += static_cast<char16_t>(cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string toAnsi(const std::u16string &units)
{
    std::string out;
    out.reserve(units.size());
    for (char16_t u : units) {
        int b = (u >= 0xD800 && u <= 0xDFFF) ? -1 : unicodeToCp1252(u);
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::u16string unitsFromBytes(const std::string &bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                       | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return units;
}

std::string bytesFromUnits(const std::u16string &units)
{
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}

bool isUtf16(const std::string &bytes)
{
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
           && static_cast<unsigned char>(bytes[1]) == 0xFE;
}

DWORD copyOut(const std::string &text, char *buffer, DWORD size)
{
    std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

// NUL-separated names ending in a double NUL; a list that does not fit is cut
// and still ends in two NULs, the result then being size - 2.
DWORD copyList(const std::vector<std::string> &names, char *buffer, DWORD size)
{
    std::string list;
    for (const std::string &name : names) {
        list += name;
        list += '\0';
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<DWORD>(list.size());
    }
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

} // namespace

DWORD winapi::GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue, char *buffer,
                                       DWORD size, const char *fileName)
{
    if (size == 0 || !buffer)
        return 0;

    std::string fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.pop_back();

    std::string bytes;
    std::optional<std::string> path = profilefile::nativePath(fileName);
    const profilefile::Load loaded = path ? profilefile::load(*path, bytes) : profilefile::Load::Missing;
    if (loaded != profilefile::Load::Loaded) {
        if (loaded == profilefile::Load::Missing)
            profilefile::fail(Failure::FileNotFound);
        bytes.clear();
    }

    const bool wide = isUtf16(bytes);
    std::u16string units = wide ? unitsFromBytes(bytes) : std::u16string();

    if (!section || !key) {
        std::vector<std::string> names;
        if (wide) {
            std::u16string wsection = section ? trimmed(toUtf16(section)) : std::u16string();
            for (const std::u16string &n : listNames(units, 1, section ? &wsection : nullptr))
                names.push_back(toAnsi(n));
        } else {
            std::string asection = section ? trimmed(std::string(section)) : std::string();
            names = listNames(bytes, 0, section ? &asection : nullptr);
        }
        return copyList(names, buffer, size);
    }

    std::optional<std::string> found;
    if (*key) { // an empty key name is never found
        if (wide) {
            if (auto v = lookup(units, 1, trimmed(toUtf16(section)), trimmed(toUtf16(key))))
                found = toAnsi(*v);
        } else {
            found = lookup(bytes, 0, trimmed(std::string(section)), trimmed(std::string(key)));
        }
    }
    return copyOut(found ? *found : fallback, buffer, size);
}

BOOL winapi::WritePrivateProfileStringA(const char *section, const char *key, const char *value, const char *fileName)
{
    if (!section && !key && !value)
        return 0; // the flush call: nothing is cached, so there is nothing to write
    if (!section) {
        profilefile::fail(Failure::FileNotFound);
        return 0;
    }
    if (key && !*key) {
        // An empty key name can never be read back; deleting it finds nothing.
        if (!value)
            return 1;
        profilefile::fail(Failure::InvalidParameter);
        return 0;
    }
    if (!fileName || !*fileName) {
        profilefile::fail(Failure::AccessDenied);
        return 0;
    }
    std::optional<std::string> path = profilefile::nativePath(fileName);
    if (!path) {
        profilefile::fail(Failure::FileNotFound);
        return 0;
    }
    if (!profilefile::prepareWrite(fileName))
        return 0;

    std::string bytes;
    const profilefile::Load loaded = profilefile::load(*path, bytes);
    if (loaded == profilefile::Load::Failed)
        return 0;
    if (loaded == profilefile::Load::Loaded && profilefile::isReadOnly(*path))
        return 0;

    std::optional<std::string> result;
    if (isUtf16(bytes)) {
        std::u16string units = unitsFromBytes(bytes);
        std::u16string wsection = trimmed(toUtf16(section));
        std::u16string wkey = key ? trimmed(toUtf16(key)) : std::u16string();
        std::u16string wvalue = value ? toUtf16(value) : std::u16string();
        if (auto edited = edit(units, 1, wsection, key ? &wkey : nullptr, value ? &wvalue : nullptr)) {
            result = bytesFromUnits(*edited);
            if (bytes.size() % 2 != 0)
                *result += bytes.back(); // an odd last byte stays where it was
        }
    } else {
        std::string asection = trimmed(std::string(section));
        std::string akey = key ? trimmed(std::string(key)) : std::string();
        std::string avalue = value ? std::string(value) : std::string();
        result = edit(bytes, 0, asection, key ? &akey : nullptr, value ? &avalue : nullptr);
    }

    if (!result)
        return 1; // nothing to change
    return profilefile::replace(*path, *result) ? 1 : 0;
}
