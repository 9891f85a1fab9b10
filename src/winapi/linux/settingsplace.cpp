#include "winapi/settingsplace.h"

std::string userSettingsFile(const std::string &, const std::string &bareName)
{
    // The Windows directory here is the user's configuration folder.
    return bareName;
}
