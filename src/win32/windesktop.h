#pragma once
// The desktop as Windows tells it: the drives by their letters and volume
// names, and word of a drive coming or going. Windows broadcasts that to
// top-level windows (WM_DEVICECHANGE); a look at the drive mask every two
// seconds catches what no broadcast tells (a drive mapped by a program, or
// under Wine, which sends none).
#include "logic/desktop.h"
#include "win32/controls.h"

class WindowsDesktop : public Desktop, private Window
{
public:
    WindowsDesktop();
    ~WindowsDesktop() override;

    std::vector<DriveChoice> playerDriveChoices() const override;
    std::optional<std::string> nativeLocation(const std::string &windowsPath) const override;
    std::string proposedLibraryPath() const override;
    void watchDrives(std::function<void()> changed) override;

    // How often the drive mask is looked at.
    static constexpr UINT DriveLookMs = 2000;

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    void driveMayHaveChanged();

    std::function<void()> m_changed;
    DWORD m_driveMask = 0;
};
