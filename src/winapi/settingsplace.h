#pragma once
// Where a program keeps the settings of the user: the name of the file that
// the profile functions take for them.
#include <string>

// The user's settings file `bareName` of the program `programFolder`.
// On Linux the bare name itself: the Windows directory of the drive table,
// which is the user's own. On Windows "%APPDATA%\<programFolder>\<bareName>",
// its folder made: the Windows directory, where the profile functions put a
// bare name, is not writable for a standard user. Without that file, a file
// of the bare name that an older version left in the Windows directory, or
// that Windows redirected into the user's VirtualStore, is carried over once
// (the VirtualStore's first: it holds what the user's writes became).
std::string userSettingsFile(const std::string &programFolder, const std::string &bareName);
