// The settings files on Windows: the system's profile functions.
#include "winapi/windows/win32.h"

#include "winapi/profile.h"

winapi::DWORD winapi::GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue,
                                               char *buffer, DWORD size, const char *fileName)
{
    return ::GetPrivateProfileStringA(section, key, defaultValue, buffer, size, fileName);
}

winapi::BOOL winapi::WritePrivateProfileStringA(const char *section, const char *key, const char *value,
                                                const char *fileName)
{
    return ::WritePrivateProfileStringA(section, key, value, fileName);
}
