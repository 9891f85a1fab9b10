#include "winapi/errors.h"
#include "winapi/inifile.h"

#include "testenv.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class SettingsFileTest : public testing::Test
{
protected:
    // Must stay declared before drive: members are initialised in declaration order, and the
    // initialiser of drive calls mapDrive on world.
    TempWorld world;
    fs::path drive = world.mapDrive('E');
};

#ifndef _WIN32 // Linux only: a bare name lives in the Windows directory of the drive table
TEST_F(SettingsFileTest, ReadsAndWritesThroughProfileFunctions)
{
    {
        SettingsFile pc("melodrop.ini");
        EXPECT_EQ(pc.read("iTunes", "Path"), "");
        pc.write("iTunes", "Path", "C:\\Musik\\iTunes Music Library.xml");
        pc.write("Melodrop", "FensterModus", "mini");
        // Section and key are matched without regard to case, while the file keeps the spelling
        // they were written with.
        EXPECT_EQ(pc.read("itunes", "PATH"), "C:\\Musik\\iTunes Music Library.xml");
        pc.close();
    }
    EXPECT_EQ(TempWorld::readFile(world.windowsDir() / "melodrop.ini"),
              "[iTunes]\r\nPath=C:\\Musik\\iTunes Music Library.xml\r\n[Melodrop]\r\nFensterModus=mini\r\n");

    SettingsFile player("E:\\melodrop.ini");
    player.write("Melodrop", "Playliste", "");
    EXPECT_EQ(player.read("Melodrop", "Playliste"), "");
    // An empty value keeps its key. Only the file can show this, since read gives an empty string
    // for an absent key too.
    EXPECT_EQ(TempWorld::readFile(drive / "melodrop.ini"), "[Melodrop]\r\nPlayliste=\r\n");
}
#endif

// The profile functions trim blanks and take one pair of enclosing quotes
// off on the way back; such values are written inside double quotes.
TEST_F(SettingsFileTest, ValuesComeBackAsTheyWereWritten)
{
    // Extra quotes appear only where reading would otherwise change the value: a blank at either
    // end, a tab at the end, or the same quote at both ends. A lone quote, or a single one paired
    // with a double one, is stored bare.
    struct Row
    {
        const char *name;
        std::string value;
        std::string line; // as it stands in the file
    } rows[] = {
        {"plain", "Rock &#38; Pop", "Rock &#38; Pop"},
        {"trailing blank", "Alternative &#38; Rock 90's - 2010's ", "\"Alternative &#38; Rock 90's - 2010's \""},
        {"leading blank", " Musik\\", "\" Musik\\\""},
        {"tab at the end", "Mix\t", "\"Mix\t\""},
        {"only blanks", "   ", "\"   \""},
        {"enclosed in double quotes", "\"Best of\"", "\"\"Best of\"\""},
        {"enclosed in single quotes", "'Best of'", "\"'Best of'\""},
        {"quote at one end only", "\"Best of", "\"Best of"},
        {"mixed quotes", "'Best of\"", "'Best of\""},
        {"quotes inside", "Das \"Beste\" von", "Das \"Beste\" von"},
        {"single quote character", "\"", "\""},
        {"empty", "", ""},
    };
    SettingsFile file("E:\\melodrop.ini");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one key, so this write has to replace the line of the row before; a
        // leftover would break the whole-file comparison.
        file.write("Melodrop", "Playliste", row.value);
        EXPECT_EQ(file.read("Melodrop", "Playliste"), row.value);
        EXPECT_EQ(TempWorld::readFile(drive / "melodrop.ini"), "[Melodrop]\r\nPlayliste=" + row.line + "\r\n");
    }
}

// Files written before: a value in quotes there still loses them.
TEST_F(SettingsFileTest, OlderFilesReadAsBefore)
{
    TempWorld::writeFile(drive / "melodrop.ini", "[Melodrop]\r\nPlayliste=\"Mix\"\r\nPATHTO=  Musik\\  \r\n");
    SettingsFile file("E:\\melodrop.ini");
    EXPECT_EQ(file.read("Melodrop", "Playliste"), "Mix");
    EXPECT_EQ(file.read("Melodrop", "PATHTO"), "Musik\\");
}

// The cut happens on reading only: 3000 characters reach the file in full, and read returns the
// first 2047 without an error.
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
        // Stands outside the try block: an unwritable name must not raise until write is called.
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
        // Destroyed without close or write, and still no file may appear.
        SettingsFile unclosed("melodrop.ini");
    }
    EXPECT_EQ(TempWorld::snapshot(world.root()), before);
}

} // namespace
