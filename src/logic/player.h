#pragma once
// The player as the window sees it: which drive it is on, whether that drive
// is there, the answers the drive prompt takes, and the watch on the mount
// table that tells when a volume comes or goes.
#include <QObject>

#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;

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

// A drive the drive prompt offers: every mapped drive but Z:, the file
// system's root, which is no player.
struct DriveChoice
{
    char letter;
    std::string label;
    std::string root;
};
std::vector<DriveChoice> PlayerDriveChoices();

// Where a Windows path lies on this computer, links of the drive entries
// followed, without a trailing '/'; nothing for a path on no drive.
std::optional<std::string> NativeLocation(const std::string &windowsPath);

// The watch on the mount table: changed() when a volume is mounted or
// unmounted. The kernel marks the table as changed for poll (an exceptional
// condition); a table that is a plain file never shows one.
class MountWatch : public QObject
{
    Q_OBJECT

public:
    explicit MountWatch(QObject *parent = nullptr);
    ~MountWatch() override;

signals:
    void changed();

private:
    // The mount table, open for the watch on it; -1 when it cannot be read.
    int m_mountTable = -1;
    QSocketNotifier *m_notifier = nullptr;
};
