/*
 * Reads and writes values of one settings file through the Windows profile functions, which get
 * the file name with each call; closing asks them to flush.
 */
#include "platform/inifile.h"

#include "platform/errors.h"
#include "platform/profile.h"

#include <vector>

namespace {
constexpr DWORD kReadBufferSize = 2048;
}

SettingsFile::SettingsFile(std::string fileName) : m_fileName(std::move(fileName)) {}

SettingsFile::~SettingsFile()
{
    if (m_open)
        close();
}

std::string SettingsFile::read(const std::string &section, const std::string &key) const
{
    std::vector<char> buffer(kReadBufferSize);
    // The returned length leaves out the terminating null, so at most 2047 characters come back
    // and a longer value is cut.
    DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), kReadBufferSize,
                                            m_fileName.c_str());
    return std::string(buffer.data(), length);
}

void SettingsFile::write(const std::string &section, const std::string &key, const std::string &value)
{
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), m_fileName.c_str()))
        throw ESettingsWriteError(m_fileName);
}

void SettingsFile::close()
{
    if (!m_open)
        return;
    // Cleared before the flush, so the destructor does nothing after an explicit close.
    m_open = false;
    // The flush call's result means nothing (see the profile functions); it is ignored.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_fileName.c_str());
}
