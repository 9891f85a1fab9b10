/*
 * Works out the settings folder and the drive entries' paths as text, reading the environment anew
 * on each call and not checking that the folders exist.
 */
#include "linux/windowsdir.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string homeDirectory()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

} // namespace

std::string windowsDirectory()
{
    // An empty or relative value is passed over in favour of the home directory.
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/melodrop";
    return homeDirectory() + "/.config/melodrop";
}

std::string driveFolder(char letter)
{
    char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
    std::string folder = windowsDirectory();
    folder += "/drives/";
    folder += lower;
    folder += ':';
    return folder;
}
