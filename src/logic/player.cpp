#include "logic/player.h"

#include "linux/drives.h"
#include "linux/paths.h"
#include "texts.h"
#include "winapi/fileapi.h"

#include <QSocketNotifier>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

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
    if (!NamesPlayer(drive))
        return false;
    const std::optional<std::string> root = toNativePath(drive + "\\");
    std::error_code ec;
    return root && std::filesystem::is_directory(*root, ec);
}

bool FileIsThere(const std::string &windowsPath)
{
    if (windowsPath.empty())
        return false;
    const std::optional<std::string> native = toNativePath(windowsPath);
    std::error_code ec;
    return native && std::filesystem::is_regular_file(*native, ec);
}

std::string FindPlayer()
{
    std::string player = texts::NotFound;
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        const std::string drive{letter, ':'};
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
    if (text.empty() || text.size() > 3)
        return std::nullopt;
    const char letter = text[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!isLetter)
        return std::nullopt;
    const std::string rest = text.substr(1);
    if (!rest.empty() && rest != ":" && rest != ":\\" && rest != ":/")
        return std::nullopt;
    return std::string{static_cast<char>(letter & ~0x20), ':'};
}

std::vector<DriveChoice> PlayerDriveChoices()
{
    std::vector<DriveChoice> choices;
    for (const MappedDrive &drive : mappedDrives()) {
        if (drive.kind != DriveKind::FileSystemRoot)
            choices.push_back({drive.letter, drive.label, drive.resolvedRoot});
    }
    return choices;
}

std::optional<std::string> NativeLocation(const std::string &windowsPath)
{
    const std::optional<std::string> native = toNativePath(windowsPath);
    if (!native)
        return std::nullopt;
    std::error_code ec;
    std::string location = std::filesystem::weakly_canonical(*native, ec).string();
    if (ec)
        location = *native;
    if (location.size() > 1 && location.back() == '/')
        location.pop_back();
    return location;
}

MountWatch::MountWatch(QObject *parent) : QObject(parent)
{
    m_mountTable = ::open(mountTablePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (m_mountTable < 0)
        return;
    m_notifier = new QSocketNotifier(m_mountTable, QSocketNotifier::Exception, this);
    m_notifier->setObjectName(QStringLiteral("MountWatch"));
    connect(m_notifier, &QSocketNotifier::activated, this, &MountWatch::changed);
}

MountWatch::~MountWatch()
{
    // The notifier goes before the descriptor it watches.
    delete m_notifier;
    if (m_mountTable >= 0)
        ::close(m_mountTable);
}
