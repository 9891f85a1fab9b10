// The test world on Windows under Wine (scripts/wine-run.sh): a folder of its
// own in the temporary folder, drives as the folders of the prefix's drives/.
#include "testenv.h"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <sys/utime.h>

namespace fs = std::filesystem;

namespace {

// The folder whose entries D: to Y: lead to, as Windows sees it (Z: is the
// file system's root).
fs::path drivesFolder()
{
    const char *unixPath = std::getenv("MELODROP_WINE_DRIVES");
    if (!unixPath || unixPath[0] != '/')
        throw std::runtime_error("MELODROP_WINE_DRIVES is not set: run the tests through scripts/wine-run.sh");
    std::string windowsPath = std::string("Z:") + unixPath;
    for (char &c : windowsPath) {
        if (c == '/')
            c = '\\';
    }
    return pathOfUtf8(windowsPath);
}

} // namespace

TempWorld::TempWorld()
{
    std::random_device random;
    for (int attempt = 0; attempt < 100 && m_root.empty(); ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("melodrop-test-" + std::to_string(random()));
        if (fs::create_directory(candidate))
            m_root = candidate;
    }
    if (m_root.empty())
        throw std::runtime_error("no temporary folder for the test");
    fs::create_directories(home());
    fs::create_directories(windowsDir() / "drives");
    m_oldCwd = fs::current_path();
    fs::create_directories(m_root / "cwd");
    fs::current_path(m_root / "cwd");
    writeFile(mountTable(), "");
}

TempWorld::~TempWorld()
{
    std::error_code ec;
    fs::current_path(m_oldCwd, ec);
    for (const fs::path &drive : m_drives)
        fs::remove_all(drive, ec);
    if (m_systemDriveMapped) {
        std::vector<fs::path> added;
        for (const fs::directory_entry &entry : fs::directory_iterator("C:\\", ec)) {
            if (!m_systemDriveBefore.count(entry.path().filename().wstring()))
                added.push_back(entry.path());
        }
        for (const fs::path &path : added)
            fs::remove_all(path, ec);
    }
    fs::remove_all(m_root, ec);
}

fs::path TempWorld::mapDrive(char letter, bool)
{
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (lower == 'c') {
        // The prefix's own system drive: the world adds entries to its root
        // and removes those again, never one that was there before.
        const fs::path root = "C:\\";
        for (const fs::directory_entry &entry : fs::directory_iterator(root))
            m_systemDriveBefore.insert(entry.path().filename().wstring());
        m_systemDriveMapped = true;
        return root;
    }
    if (lower < 'd' || lower > 'y')
        throw std::runtime_error(std::string("no drive folder for ") + letter + ":");
    const fs::path folder = drivesFolder() / std::string(1, lower);
    // A drive left by a test that was cut off starts empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    m_drives.push_back(folder);
    return folder;
}

void TempWorld::setModified(const fs::path &path, int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    struct _utimbuf times
    {
        t, t
    };
    if (_wutime(path.c_str(), &times) != 0)
        throw std::runtime_error("utime failed for " + utf8Of(path));
}

bool enterPrivateMounts()
{
    return false;
}
