// Where the PC settings live: on Windows in the user's %APPDATA%\MelodropPC,
// with the settings an older version left under the bare name (in the
// Windows directory, or where Windows redirected its writes) carried over
// once; on Linux in the Windows directory of the drive table, as always.
#include "common/cp1252.h"
#include "logic/settings.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace fs = std::filesystem;

#ifdef _WIN32
namespace {

fs::path fromEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? pathOfUtf8(cp1252ToUtf8(value)) : fs::path();
}

fs::path userFile()
{
    return fromEnvironment("APPDATA") / "MelodropPC" / "melodrop.ini";
}
fs::path windowsFile()
{
    return fromEnvironment("WINDIR") / "melodrop.ini";
}
// Under Wine there is no redirection of refused writes (every write to the
// Windows directory is allowed there): the test puts the file where Windows
// would have.
fs::path virtualStoreFile()
{
    const std::string windows = utf8Of(fromEnvironment("WINDIR"));
    return fromEnvironment("LOCALAPPDATA") / "VirtualStore" / pathOfUtf8(windows.substr(windows.find(':') + 2))
           / "melodrop.ini";
}

void removeAll()
{
    std::error_code ec;
    for (const fs::path &file : {userFile(), windowsFile(), virtualStoreFile()})
        fs::remove(file, ec);
}

void writeIf(const fs::path &file, const std::optional<std::string> &bytes)
{
    if (bytes)
        TempWorld::writeFile(file, *bytes);
}

std::optional<std::string> contentOf(const fs::path &file)
{
    if (!fs::exists(file))
        return std::nullopt;
    return TempWorld::readFile(file);
}

const std::string kOlder = "[iTunes]\r\nPath=C:\\Alt\\iTunes Music Library.xml\r\n[Melodrop]\r\nM3U=0\r\n";
const std::string kRedirected = "[iTunes]\r\nPath=C:\\Umgeleitet\\iTunes Music Library.xml\r\n";
const std::string kUsers = "[iTunes]\r\nPath=C:\\Eigen\\iTunes Music Library.xml\r\n";

struct PlaceCase
{
    const char *id;
    std::optional<std::string> inWindows, inVirtualStore, inUserFolder;
    std::optional<std::string> userFileAfter; // before anything is written
    const char *libraryPath;
};

class PcSettingsPlaceTest : public testing::TestWithParam<PlaceCase>
{
protected:
    void SetUp() override { removeAll(); }
    void TearDown() override { removeAll(); }
};

} // namespace

TEST_P(PcSettingsPlaceTest, UserFolderWithOlderSettingsCarriedOverOnce)
{
    const PlaceCase &c = GetParam();
    writeIf(windowsFile(), c.inWindows);
    writeIf(virtualStoreFile(), c.inVirtualStore);
    writeIf(userFile(), c.inUserFolder);

    {
        PcSettings settings;
        EXPECT_EQ(contentOf(userFile()), c.userFileAfter);
        EXPECT_TRUE(fs::is_directory(userFile().parent_path())) << "made before the first write";
        EXPECT_EQ(settings.libraryPath(), c.libraryPath);
        settings.setCompact(true);
    }
    EXPECT_EQ(contentOf(windowsFile()), c.inWindows) << "the older file is only read";
    EXPECT_EQ(contentOf(virtualStoreFile()), c.inVirtualStore);
    const std::optional<std::string> written = contentOf(userFile());
    ASSERT_TRUE(written);
    EXPECT_NE(written->find("[Melodrop]\r\n"), std::string::npos);
    EXPECT_NE(written->find("FensterModus=mini\r\n"), std::string::npos);

    // A later start reads the user's file alone, even where an older one
    // turns up again.
    TempWorld::writeFile(windowsFile(), kRedirected);
    EXPECT_EQ(PcSettings().libraryPath(), c.libraryPath);
    EXPECT_TRUE(PcSettings().startsCompact());
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PcSettingsPlaceTest,
    testing::Values(
        PlaceCase{"Nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, ""},
        PlaceCase{"WindowsDirectory", kOlder, std::nullopt, std::nullopt, kOlder, "C:\\Alt\\iTunes Music Library.xml"},
        PlaceCase{"VirtualStore", std::nullopt, kRedirected, std::nullopt, kRedirected,
                  "C:\\Umgeleitet\\iTunes Music Library.xml"},
        PlaceCase{"VirtualStoreBeforeWindowsDirectory", kOlder, kRedirected, std::nullopt, kRedirected,
                  "C:\\Umgeleitet\\iTunes Music Library.xml"},
        PlaceCase{"UsersOwnFileStays", kOlder, kRedirected, kUsers, kUsers, "C:\\Eigen\\iTunes Music Library.xml"}),
    [](const testing::TestParamInfo<PlaceCase> &row) { return std::string(row.param.id); });

TEST(PcSettingsPlaceWindowsTest, OlderSettingsKeepTheirKeys)
{
    removeAll();
    TempWorld::writeFile(windowsFile(), kOlder);
    EXPECT_FALSE(PcSettings().writesPlaylistFile()) << "M3U=0 came along";
    removeAll();
}
#else
TEST(PcSettingsPlaceTest, LinuxKeepsTheWindowsDirectory)
{
    TempWorld world;
    {
        PcSettings settings;
        settings.setLibraryPath("Z:\\home\\anna\\iTunes Music Library.xml");
    }
    EXPECT_EQ(TempWorld::readFile(world.windowsDir() / "melodrop.ini"),
              "[iTunes]\r\nPath=Z:\\home\\anna\\iTunes Music Library.xml\r\n");
    EXPECT_EQ(PcSettings().libraryPath(), "Z:\\home\\anna\\iTunes Music Library.xml");
}
#endif
