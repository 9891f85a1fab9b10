/*
 * Finds the drive that holds the player and turns typed answers into one fixed spelling. A drive
 * travels as letter and colon without a backslash, or as texts::NotFound, so the code that touches
 * the disk adds the backslash itself. PlayerIsThere rules out the marker before it asks for the
 * drive's root.
 */
#include "logic/player.h"

#include "engine/texthelpers.h"
#include "texts.h"
#include "winapi/files.h"

bool NamesPlayer(const std::string &drive)
{
    return !drive.empty() && drive != texts::NotFound;
}

bool DriveIsThere(const std::string &drive)
{
    return isFolder(drive + "\\");
}

bool PlayerIsThere(const std::string &drive)
{
    return NamesPlayer(drive) && DriveIsThere(drive);
}

bool FileIsThere(const std::string &windowsPath)
{
    return !windowsPath.empty() && fileExists(windowsPath);
}

std::string FindPlayer()
{
    std::string player = texts::NotFound;
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        const std::string drive{letter, ':'};
        // Bit 0 stands for A, so E: is bit 4; testing it first keeps FileAge off letters without a
        // drive. A hit does not end the loop: with players at E: and G:, G: wins.
        if ((drives & (DWORD(1) << (letter - 'A'))) && FileAge(drive + "\\" + texts::PlayerIndexName) != -1)
            player = drive;
    }
    return player;
}

std::string PlayerLabelText(const std::string &drive)
{
    if (drive == texts::NotFound)
        return texts::NoPlayerLabel;
    return texts::PlayerAtPrefix + drive;
}

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::string trimmedBlanks(const std::string &text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::optional<std::string> DriveFromAnswer(const std::string &answer)
{
    const std::string text = trimmedBlanks(answer);
    // The longest accepted answer, "E:\", has three characters. Ruling out empty text here keeps
    // text[0] valid.
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    const char letter = text[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!isLetter)
        return std::nullopt;
    const std::string rest = text.substr(1);
    if (!rest.empty() && rest != ":" && rest != ":\\" && rest != ":/")
        return std::nullopt;
    // Clearing bit 0x20 gives upper case: 'e' (0x65) becomes 'E' (0x45).
    return std::string{static_cast<char>(letter & ~0x20), ':'};
}

std::string SubDirectoryFromAnswer(const std::string &answer)
{
    std::string subDirectory = ReplaceAll(answer, "/", "\\");
    if (!subDirectory.empty()) {
        // "/Musik/Rock" arrives here as "\Musik\Rock" and leaves as "Musik\Rock\".
        if (subDirectory.front() == '\\')
            subDirectory.erase(0, 1);
        // A lone "\" or "/" leaves nothing: that is no sub-directory, and it
        // gets no backslash, like an empty answer.
        if (!subDirectory.empty() && subDirectory.back() != '\\')
            subDirectory += '\\';
    }
    return subDirectory;
}
