// The test world on Windows under Wine (scripts/wine-run.sh): a folder of its
// own in the temporary folder, drives as the folders of the prefix's drives/.
#include "testenv.h"

#include <cstdlib>
#include <cwctype>
#include <random>
#include <stdexcept>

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

// The entries of C:\\ and of the folders there, one level deep: what a test
// may add below the system drive's root.
std::vector<fs::path> systemDriveEntries()
{
    std::vector<fs::path> entries;
    std::error_code ec;
    for (const fs::directory_entry &top : fs::directory_iterator("C:\\", ec)) {
        entries.push_back(top.path());
        if (top.is_directory(ec) && !top.is_symlink(ec)) {
            for (const fs::directory_entry &inner : fs::directory_iterator(top.path(), ec))
                entries.push_back(inner.path());
        }
    }
    return entries;
}

// A path as the system drive compares it: without regard to letter case.
std::wstring foldedName(const fs::path &path)
{
    std::wstring name = path.wstring();
    for (wchar_t &c : name)
        c = static_cast<wchar_t>(std::towlower(c));
    return name;
}

// Removes a tree, read-only files in it too (a test cut off may leave one,
// and the system refuses to delete those).
void removeTree(const fs::path &root, std::error_code &ec)
{
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    ec.clear();
    fs::remove_all(root, ec);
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
        removeTree(drive, ec);
    if (m_systemDriveMapped) {
        for (const fs::path &entry : systemDriveEntries()) {
            if (!m_systemDriveBefore.count(foldedName(entry)))
                removeTree(entry, ec);
        }
    }
    removeTree(m_root, ec);
}

fs::path TempWorld::mapDrive(char letter, bool)
{
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (lower == 'c') {
        // The prefix's own system drive: the world adds entries to its root
        // and to the folders there (C:\\Users), and removes those again,
        // never one that was there before.
        for (const fs::path &entry : systemDriveEntries())
            m_systemDriveBefore.insert(foldedName(entry));
        m_systemDriveMapped = true;
        return "C:\\";
    }
    if (lower < 'd' || lower > 'y')
        throw std::runtime_error(std::string("no drive folder for ") + letter + ":");
    const fs::path folder = drivesFolder() / std::string(1, lower);
    // A drive left by a test that was cut off starts empty.
    std::error_code ec;
    removeTree(folder, ec);
    if (ec)
        throw fs::filesystem_error("cannot empty the drive's folder", folder, ec);
    fs::create_directories(folder);
    m_drives.push_back(folder);
    return folder;
}

bool enterPrivateMounts()
{
    return false;
}
