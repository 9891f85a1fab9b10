#include "winapi/inifile.h"

#include "winapi/errors.h"
#include "winapi/profile.h"

#include <vector>

namespace {

constexpr DWORD kReadBufferSize = 2048;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The profile functions trim a value's blanks and take one matching pair of
// enclosing quotes off when they read it. A value that would lose something
// that way is written inside one pair of double quotes, which the read takes
// off again; every other value is written as it is, so files written before
// read as they always did.
std::string protectedValue(const std::string &value)
{
    if (value.empty())
        return value;
    const bool blankAtAnEnd = isBlank(value.front()) || isBlank(value.back());
    const bool enclosed = value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
                          && value.back() == value.front();
    if (!blankAtAnEnd && !enclosed)
        return value;
    return '"' + value + '"';
}

} // namespace

SettingsFile::SettingsFile(std::string fileName) : m_fileName(std::move(fileName))
{ }

SettingsFile::~SettingsFile()
{
    if (m_open)
        close();
}

std::string SettingsFile::read(const std::string &section, const std::string &key) const
{
    std::vector<char> buffer(kReadBufferSize);
    DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), kReadBufferSize,
                                            m_fileName.c_str());
    return std::string(buffer.data(), length);
}

void SettingsFile::write(const std::string &section, const std::string &key, const std::string &value)
{
    const std::string written = protectedValue(value);
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), written.c_str(), m_fileName.c_str()))
        throw ESettingsWriteError(m_fileName);
}

void SettingsFile::close()
{
    if (!m_open)
        return;
    m_open = false;
    // The flush call's result means nothing (see the profile functions); it is ignored.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_fileName.c_str());
}
