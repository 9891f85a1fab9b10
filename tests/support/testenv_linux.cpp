// The test world on Linux: the Windows directory through XDG_CONFIG_HOME,
// drives as entries of its drives/ folder, a mount table of its own.
#include "testenv.h"

#include <sched.h>
#include <sys/mount.h>

#include "linux/drives.h"

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

TempWorld::TempWorld()
{
    std::string pattern = (fs::temp_directory_path() / "melodrop-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    if (const char *old = std::getenv("XDG_CONFIG_HOME"))
        m_oldXdg = old;
    setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
    // Nothing in the home of the user who runs the tests is proposed or read.
    if (const char *old = std::getenv("HOME"))
        m_oldHome = old;
    fs::create_directories(home());
    setenv("HOME", home().c_str(), 1);
    fs::create_directories(windowsDir() / "drives");
    m_oldCwd = fs::current_path();
    fs::create_directories(m_root / "cwd");
    fs::current_path(m_root / "cwd");
    // No volume of the machine the tests run on gets a letter.
    writeFile(mountTable(), "");
    setMountTableForTesting(mountTable().string(), {mediaRoot().string()});
}

TempWorld::~TempWorld()
{
    std::error_code ec;
    resetMountTableForTesting();
    fs::current_path(m_oldCwd, ec);
    if (m_oldXdg)
        setenv("XDG_CONFIG_HOME", m_oldXdg->c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (m_oldHome)
        setenv("HOME", m_oldHome->c_str(), 1);
    else
        unsetenv("HOME");
    // Folders made read-only by a test must become writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(m_root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_root, ec);
}

fs::path TempWorld::mapDrive(char letter, bool asLink)
{
    std::string entry(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter))));
    entry += ':';
    fs::path link = windowsDir() / "drives" / entry;
    if (!asLink) {
        fs::create_directories(link);
        return link;
    }
    fs::path target = m_root / ("drive-" + entry.substr(0, 1));
    fs::create_directories(target);
    fs::create_directory_symlink(target, link);
    return target;
}

bool enterPrivateMounts()
{
    static const bool entered = [] {
        if (unshare(CLONE_NEWNS) != 0)
            return false;
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return entered;
}
