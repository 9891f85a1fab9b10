#pragma once
// The player as the window sees it: which drive it is on, whether that drive
// is there, and the answers the drive prompt takes.
#include <optional>
#include <string>

// The drive names a player: neither empty nor "NOTFOUND".
bool NamesPlayer(const std::string &drive);
// The drive's root ("E:\") leads to a folder.
bool DriveIsThere(const std::string &drive);
// Named, and its root is there.
bool PlayerIsThere(const std::string &drive);
// A file, not a folder, is there under the Windows path.
bool FileIsThere(const std::string &windowsPath);

// The last drive from D to Z whose root holds the player index, or
// "NOTFOUND". A to C are never asked, so the scan touches no floppy and no
// system drive.
std::string FindPlayer();

// What Label2 shows for a drive.
std::string PlayerLabelText(const std::string &drive);

std::string trimmedBlanks(const std::string &text);
// The drive an answer to the drive prompt names, as "E:": a letter in either
// case, optionally followed by ":" or ":\", blanks around allowed. Nothing
// for any other answer.
std::optional<std::string> DriveFromAnswer(const std::string &answer);

// An answer to the sub-directory prompt as the player settings keep it:
// '/' as '\', no leading '\', a closing '\'; empty for no sub-directory.
std::string SubDirectoryFromAnswer(const std::string &answer);
