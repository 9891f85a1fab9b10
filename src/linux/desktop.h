#pragma once
// The Linux desktop as the window logic asks it: the drive table's drives,
// the native place of a Windows path, the library of an iTunes folder
// copied into the home folder. The watch on drives needs the window's
// event loop and is the front-end's (a Desktop of its own over this one).
#include "logic/desktop.h"

class LinuxDesktop : public Desktop
{
public:
    // Every mapped drive but Z:, the file system's root, which is no player.
    std::vector<DriveChoice> playerDriveChoices() const override;
    // Links of the drive entries followed, without a trailing '/'.
    std::optional<std::string> nativeLocation(const std::string &windowsPath) const override;
    // ~/Music/iTunes/iTunes Music Library.xml in the Windows view of its path.
    std::string proposedLibraryPath() const override;
};
