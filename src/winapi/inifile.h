#pragma once
// A settings file opened for the span of one handler: opening only keeps the
// name, each read and write goes straight to the profile functions.
#include <string>

class SettingsFile
{
public:
    explicit SettingsFile(std::string fileName);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    // The value, cut to 2047 characters; empty when file, section or key is missing.
    std::string read(const std::string &section, const std::string &key) const;
    // A value with a blank at either end, or enclosed in a matching pair of
    // quotes, is written inside double quotes, so that read() gives it back
    // as it was. Raises ESettingsWriteError with the name given at opening
    // when refused.
    void write(const std::string &section, const std::string &key, const std::string &value);
    // Flushes; never reports a failure.
    void close();

    const std::string &fileName() const { return m_fileName; }

private:
    std::string m_fileName;
    bool m_open = true;
};
