#pragma once
// The Windows directory, where a bare settings file name and the drive
// entries live: $XDG_CONFIG_HOME/melodrop, or $HOME/.config/melodrop.
#include <string>

// Native (UTF-8) path of the Windows directory; not created here.
std::string windowsDirectory();

// Native path of a drive letter's entry in drives/ ("<windir>/drives/e:"),
// whether the entry is there or not.
std::string driveFolder(char letter);
