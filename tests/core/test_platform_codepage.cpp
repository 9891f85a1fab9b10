// The layer's names are Windows-1252 whatever the system's ANSI code page:
// a file made, copied, renamed, listed or read through the layer, and a
// settings file written through the profile functions, carry the same
// characters on a Polish Windows (1250) as on a German one (1252). CTest runs
// this suite once more under Wine with a Polish locale (MELODROP_EXPECT_CODE_PAGE
// then says which code page the run must have, so that it cannot pass by
// running under 1252).
#include "common/cp1252.h"
#include "winapi/files.h"
#include "winapi/profile.h"
#include "winapi/textfile.h"

#include "codepage.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace fs = std::filesystem;

namespace {

// Names whose bytes mean other letters in 1250 (or none): Ä is the same
// there, à is ŕ, € is €, ß is ß, œ is ś, the byte 81 is undefined in both.
struct NameCase
{
    const char *id;
    std::string name; // Windows-1252
};

const NameCase kNames[] = {
    {"Grave", "\xE0 la carte.mp3"},
    {"Euro", "\x80uro \x9C"
             "uvre.mp3"},
    {"Umlaut", "\xC4rger \xDF.mp3"},
    {"Yen", "\xA5 \xFF \xB5.mp3"},
};

class CodePageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (const char *expected = std::getenv("MELODROP_EXPECT_CODE_PAGE")) {
            ASSERT_EQ(systemCodePage(), static_cast<unsigned>(std::atoi(expected)))
                << "the run has not the code page it is for";
        }
    }

    // The entries of a folder as the system names them, in UTF-8.
    static std::set<std::string> namesOnDisk(const fs::path &folder)
    {
        std::set<std::string> names;
        for (const fs::directory_entry &entry : fs::directory_iterator(folder))
            names.insert(utf8Of(entry.path().filename()));
        return names;
    }

    TempWorld world;
    fs::path drive = world.mapDrive('E');
};

} // namespace

TEST_F(CodePageTest, FileCallsSpellNamesInWindows1252)
{
    for (const NameCase &c : kNames) {
        SCOPED_TRACE(c.id);
        const std::string folder = "E:\\" + c.name.substr(0, 3);
        const std::string made = folder + "\\" + c.name;
        const std::string copied = folder + "\\copy " + c.name;
        const std::string moved = folder + "\\moved " + c.name;
        ASSERT_TRUE(CreateDirectoryA(folder.c_str())) << "error " << GetLastError();
        TextFile text;
        text.create(made);
        text.writeLine(c.name);
        text.close();
        ASSERT_TRUE(CopyFileA(made.c_str(), copied.c_str(), true));
        ASSERT_TRUE(MoveFileA(copied.c_str(), moved.c_str()));

        const fs::path native = pathOfUtf8(utf8Of(drive) + "/" + cp1252ToUtf8(c.name.substr(0, 3)));
        EXPECT_EQ(namesOnDisk(native), (std::set<std::string>{cp1252ToUtf8(c.name), cp1252ToUtf8("moved " + c.name)}));
        EXPECT_EQ(TempWorld::readFile(native / pathOfUtf8(cp1252ToUtf8(c.name))), c.name + "\r\n");

        const std::vector<std::string> listed = folderEntryNames(folder);
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
                  (std::set<std::string>{c.name, "moved " + c.name}));
        EXPECT_TRUE(fileExists(moved));
        EXPECT_EQ(fileSize(moved), std::optional<std::uint64_t>(c.name.size() + 2));
        EXPECT_NE(FileAge(moved), -1);

        text.openRead(moved);
        EXPECT_EQ(std::string(text.readLine()), c.name);
        text.close();
        EXPECT_TRUE(DeleteFileA(moved.c_str()));
        EXPECT_FALSE(fileExists(moved));
    }
}

TEST_F(CodePageTest, SettingsFilesHoldWindows1252Bytes)
{
    const std::string file = "E:\\" + std::string("\xE0 melodrop.ini");
    for (const NameCase &c : kNames)
        ASSERT_TRUE(WritePrivateProfileStringA("Melodrop", c.id, c.name.c_str(), file.c_str())) << c.id;
    ASSERT_TRUE(WritePrivateProfileStringA("Liste \x9C", "Playliste",
                                           "R\xFC"
                                           "ckblick",
                                           file.c_str()));

    std::string expected = "[Melodrop]\r\n";
    for (const NameCase &c : kNames)
        expected += std::string(c.id) + "=" + c.name + "\r\n";
    expected += "[Liste \x9C]\r\nPlayliste=R\xFC"
                "ckblick\r\n";
    EXPECT_EQ(TempWorld::readFile(drive / pathOfUtf8(cp1252ToUtf8("\xE0 melodrop.ini"))), expected);

    char buffer[256];
    for (const NameCase &c : kNames) {
        const DWORD n = GetPrivateProfileStringA("Melodrop", c.id, "", buffer, sizeof buffer, file.c_str());
        EXPECT_EQ(std::string(buffer, n), c.name) << c.id;
    }
    const DWORD n = GetPrivateProfileStringA("LISTE \x9C", "playliste", "", buffer, sizeof buffer, file.c_str());
    EXPECT_EQ(std::string(buffer, n), "R\xFC"
                                      "ckblick");
}
