#include "platform/errors.h"
#include "platform/inifile.h"

#include "testenv.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class SettingsFileTest : public testing::Test
{
protected:
    TempWorld world;
    fs::path drive = world.mapDrive('E');
};

TEST_F(SettingsFileTest, ReadsAndWritesThroughProfileFunctions)
{
    {
        SettingsFile pc("melodrop.ini");
        EXPECT_EQ(pc.read("iTunes", "Path"), "");
        pc.write("iTunes", "Path", "C:\\Musik\\iTunes Music Library.xml");
        pc.write("Melodrop", "FensterModus", "mini");
        EXPECT_EQ(pc.read("itunes", "PATH"), "C:\\Musik\\iTunes Music Library.xml");
        pc.close();
    }
    EXPECT_EQ(TempWorld::readFile(world.windowsDir() / "melodrop.ini"),
              "[iTunes]\r\nPath=C:\\Musik\\iTunes Music Library.xml\r\n[Melodrop]\r\nFensterModus=mini\r\n");

    SettingsFile player("E:\\melodrop.ini");
    player.write("Melodrop", "Playliste", "");
    EXPECT_EQ(player.read("Melodrop", "Playliste"), "");
    EXPECT_EQ(TempWorld::readFile(drive / "melodrop.ini"), "[Melodrop]\r\nPlayliste=\r\n");
}

TEST_F(SettingsFileTest, LongValueIsCutTo2047Characters)
{
    SettingsFile file("E:\\melodrop.ini");
    std::string value(3000, 'v');
    file.write("Melodrop", "PATHTO", value);
    EXPECT_EQ(file.read("Melodrop", "PATHTO"), std::string(2047, 'v'));
    EXPECT_EQ(TempWorld::readFile(drive / "melodrop.ini"), "[Melodrop]\r\nPATHTO=" + value + "\r\n");
}

TEST_F(SettingsFileTest, RefusedWriteRaisesWithNameAsGiven)
{
    struct Case
    {
        const char *name;
        const char *message;
    };
    for (const Case &c : {Case{"Q:\\melodrop.ini", "In Q:\\melodrop.ini kann nicht geschrieben werden"},
                          Case{"e:/fehlt/melodrop.ini", "In e:/fehlt/melodrop.ini kann nicht geschrieben werden"},
                          Case{"", "In  kann nicht geschrieben werden"}}) {
        SettingsFile file(c.name);
        try {
            file.write("Melodrop", "Playliste", "x");
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const ESettingsWriteError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(file.read("Melodrop", "Playliste"), "") << c.name;
        file.close();
    }
    EXPECT_FALSE(fs::exists(drive / "fehlt"));
}

TEST_F(SettingsFileTest, OpenAndCloseTouchNothing)
{
    std::string before = TempWorld::snapshot(world.root());
    {
        SettingsFile file("E:\\melodrop.ini");
        EXPECT_EQ(file.fileName(), "E:\\melodrop.ini");
        file.close();
        file.close();
    }
    {
        SettingsFile unclosed("melodrop.ini");
    }
    EXPECT_EQ(TempWorld::snapshot(world.root()), before);
}

} // namespace
