#pragma once
// A throw-away world for tests: a Windows directory of its own (through
// XDG_CONFIG_HOME), drives mapped to folders, and helpers to write, read and
// print folder trees. On Windows (under Wine) the drives D: to Y: lead to
// the folders of the Wine prefix's drives/ (scripts/wine-run.sh): a drive is
// there while its folder is, and the world makes and removes them.
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TempWorld
{
public:
    TempWorld();
    ~TempWorld();
    TempWorld(const TempWorld &) = delete;
    TempWorld &operator=(const TempWorld &) = delete;

    std::filesystem::path root() const { return m_root; }
    std::filesystem::path windowsDir() const { return m_root / "config" / "melodrop"; }
    // HOME while the world lives (created, empty).
    std::filesystem::path home() const { return m_root / "home"; }
    // The world's mount table (empty at first) and its one media root, which
    // does not exist until a test makes it.
    std::filesystem::path mountTable() const { return m_root / "mountinfo"; }
    std::filesystem::path mediaRoot() const { return m_root / "media"; }

    // Maps drive `letter` to a fresh folder (through a symbolic link, or as a
    // plain folder inside drives/ when asLink is false) and returns its native path.
    std::filesystem::path mapDrive(char letter, bool asLink = true);

    static void writeFile(const std::filesystem::path &path, std::string_view bytes);
    static std::string readFile(const std::filesystem::path &path);
    // Sets the file's last-write time (local broken-down time).
    static void setModified(const std::filesystem::path &path, int year, int month, int day, int hour = 12,
                            int minute = 0, int second = 0);

    // One line per entry below dir, sorted: "d name/" for folders, "f name <size> <content>"
    // for files (content shown when short, with CR and LF escaped).
    static std::string snapshot(const std::filesystem::path &dir);

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_oldXdg;
    std::optional<std::string> m_oldHome;
    std::filesystem::path m_oldCwd;
    std::vector<std::filesystem::path> m_drives; // the folders of the drives mapped (Windows)
    bool m_systemDriveMapped = false;            // C: on Windows, and the names its root had then
    std::set<std::wstring> m_systemDriveBefore;
};

// A path's text in UTF-8, and the path a UTF-8 text names, on every system
// (Windows takes a std::string path in its ANSI code page).
std::string utf8Of(const std::filesystem::path &path);
std::filesystem::path pathOfUtf8(std::string_view utf8);

// Path of a file under tests/data.
std::filesystem::path testData(std::string_view name);

// Enters a mount namespace of the test process's own (once), so that a test
// can mount a small file system; false without the right to mount (root) or
// once the process has started threads of its own.
bool enterPrivateMounts();

// Leaves a test out of the Windows run (it is skipped there, saying why).
#ifdef _WIN32
#define MELODROP_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << "not on Windows: " << (reason)
#else
#define MELODROP_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif
