/*
 * Runs the file calls against a real folder mapped as drive E and checks the outcome through
 * std::filesystem and the test world's helpers. The fixture makes a new world for each test, and Q
 * serves as the drive that is not there. A copy goes in two steps, first into a temporary file and
 * then under its final name, so many tests compare a snapshot of the folder to show that a failure
 * leaves nothing behind. Further tests cover dates, folder listings, file identity, locks and the
 * last error, which has to outlast later calls that succeed.
 */
#include "winapi/files.h"

#include "winapi/errorcodes.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

fs::file_time_type modifiedOf(const fs::path &path)
{
    return fs::last_write_time(path);
}

class FileApiTest : public testing::Test
{
protected:
    // Must stay above drive: members are initialised in the order of declaration, and drive calls
    // world.mapDrive.
    TempWorld world;
    fs::path drive = world.mapDrive('E');
};

// --- FileAge ---

TEST_F(FileApiTest, FileAgePacksLocalDateAndTime)
{
    TempWorld::writeFile(drive / "a.txt", "x");
    // The packed time counts in steps of two seconds, so 31 is stored as 15 and the odd second is
    // lost.
    TempWorld::setModified(drive / "a.txt", 2020, 6, 15, 13, 45, 31);
    // date: (2020-1980)<<9 | 6<<5 | 15 = 0x50CF; time: 13<<11 | 45<<5 | 31/2 = 0x6DAF
    EXPECT_EQ(FileAge("E:\\a.txt"), static_cast<std::int32_t>(0x50CF6DAF));
}

TEST_F(FileApiTest, FileAgeAbsentCases)
{
    fs::create_directories(drive / "ordner");
    TempWorld::writeFile(drive / "alt.txt", "x");
    // The packed year has seven bits and counts from 1980, so it reaches from 1980 to 2107. The
    // years 1979 and 2108 lie just outside, and such a file is answered with -1 although it
    // exists.
    TempWorld::setModified(drive / "alt.txt", 1979, 12, 31, 12, 0, 0);
    TempWorld::writeFile(drive / "zukunft.txt", "x");
    TempWorld::setModified(drive / "zukunft.txt", 2108, 1, 1, 12, 0, 0);

    EXPECT_EQ(FileAge("E:\\fehlt.txt"), -1);
    EXPECT_EQ(FileAge("E:\\ordner"), -1);
    EXPECT_EQ(FileAge("E:\\alt.txt"), -1);
    EXPECT_EQ(FileAge("E:\\zukunft.txt"), -1);
#ifndef _WIN32 // symbolic links: Linux only
    fs::create_symlink(drive / "nirgends", drive / "kaputt.txt");
    EXPECT_EQ(FileAge("E:\\kaputt.txt"), -1);
#endif
    EXPECT_EQ(FileAge("Q:\\x.txt"), -1);
    EXPECT_EQ(FileAge(""), -1);
}

TEST_F(FileApiTest, FileExistsForAFileWhateverItsDate)
{
    fs::create_directories(drive / "ordner");
    TempWorld::writeFile(drive / "alt.txt", "x");
    TempWorld::setModified(drive / "alt.txt", 1975, 6, 1);
    TempWorld::writeFile(drive / "zukunft.txt", "x");
    TempWorld::setModified(drive / "zukunft.txt", 2108, 1, 1);
    struct Case
    {
        const char *path;
        bool exists;
    };
    // Files dated like the first two get -1 from FileAge, so fileExists cannot rest on that value.
    // A folder, an empty path and a drive that is not there give false.
    std::vector<Case> cases = {Case{"E:\\alt.txt", true}, Case{"E:\\zukunft.txt", true}, Case{"E:\\fehlt.txt", false},
                               Case{"E:\\ordner", false}, Case{"Q:\\alt.txt", false},    Case{"", false}};
#ifndef _WIN32 // symbolic links: Linux only
    fs::create_symlink(drive / "alt.txt", drive / "verweis.txt");
    fs::create_symlink(drive / "nirgends", drive / "kaputt.txt");
    cases.insert(cases.end(), {Case{"E:\\verweis.txt", true}, Case{"E:\\kaputt.txt", false}});
#endif
    for (const Case &c : cases)
        EXPECT_EQ(fileExists(c.path), c.exists) << c.path;
}

#ifndef _WIN32 // Linux only: symbolic links, and names that differ in letter case only
TEST_F(FileApiTest, FolderFilesAnswerAsTheirPaths)
{
    const fs::path music = drive / "Musik";
    TempWorld::writeFile(music / "titel.mp3", "x");
    TempWorld::writeFile(music / pathOfUtf8("K\xC3\xA4se.mp3"), "x");
    fs::create_directories(music / "ordner.mp3");
    fs::create_symlink(music / "titel.mp3", music / "verweis.mp3");
    fs::create_symlink(music / "ordner.mp3", music / "ordnerverweis.mp3");
    fs::create_symlink(music / "nirgends", music / "kaputt.mp3");
    TempWorld::writeFile(drive / "oben.mp3", "x");

    // The names are Windows-1252, as callers pass them, while the folder holds the UTF-8 spelling
    // of the second one. TITEL.MP3 differs from an existing file in letter case, and oben.mp3 lies
    // one folder up.
    const std::vector<std::string> names = {"titel.mp3",   "K\xE4se.mp3",       "ordner.mp3",
                                            "verweis.mp3", "ordnerverweis.mp3", "kaputt.mp3",
                                            "fehlt.mp3",   "TITEL.MP3",         "oben.mp3"};
    struct Case
    {
        const char *folder;
        std::vector<bool> exists; // per name
    };
    for (const Case &c : {Case{"E:\\Musik", {true, true, false, true, false, false, false, false, false}},
                          Case{"E:\\Musik\\", {true, true, false, true, false, false, false, false, false}},
                          Case{"E:\\", {false, false, false, false, false, false, false, false, true}},
                          Case{"E:\\Fehlt", {false, false, false, false, false, false, false, false, false}}}) {
        const FolderFiles files(c.folder);
        const std::string prefix = std::string(c.folder) + (std::string(c.folder).back() == '\\' ? "" : "\\");
        for (std::size_t k = 0; k < names.size(); ++k) {
            // The first check pins the answer itself, the second that the listing and the
            // single-path call agree; a mistake shared by both would pass the second.
            EXPECT_EQ(files.fileExists(names[k]), c.exists[k]) << c.folder << " " << names[k];
            EXPECT_EQ(files.fileExists(names[k]), fileExists(prefix + names[k])) << c.folder << " " << names[k];
        }
    }
    // A file made after the listing is found: the folder changed since.
    const FolderFiles before("E:\\Musik");
    EXPECT_FALSE(before.fileExists("neu.mp3"));
    TempWorld::writeFile(music / "neu.mp3", "x");
    EXPECT_TRUE(before.fileExists("neu.mp3"));
    EXPECT_EQ(before.fileSize("neu.mp3"), std::optional<std::uint64_t>(1));
}

// Names the listing spells in another letter case are looked up in the
// folder, as a file system that ignores letter case would find them; this
// one does not, so the look finds nothing, where a name of no other case
// needs no look at all.
TEST_F(FileApiTest, FolderFilesLookOnlyWhereAFileMayStand)
{
    const fs::path music = drive / "Musik";
    TempWorld::writeFile(music / pathOfUtf8("\xC3\x84rger.mp3"), "x"); // Ärger.mp3
    TempWorld::writeFile(music / "Titel.mp3", "x");
    const FolderFiles files("E:\\Musik");
    struct Case
    {
        const char *name; // Windows-1252
        bool exists;
    };
    for (const Case c : {Case{"\xC4rger.mp3", true}, Case{"Titel.mp3", true}, Case{"\xE4rger.mp3", false},
                         Case{"TITEL.MP3", false}, Case{"neu.mp3", false}}) {
        EXPECT_EQ(files.fileExists(c.name), c.exists) << c.name;
        EXPECT_EQ(files.fileExists(c.name), fileExists(std::string("E:\\Musik\\") + c.name)) << c.name;
        EXPECT_EQ(files.fileSize(c.name).has_value(), c.exists) << c.name;
    }
}
#endif

TEST_F(FileApiTest, FileAgeEdgesOfTheDosRange)
{
    TempWorld::writeFile(drive / "a.txt", "x");
    TempWorld::setModified(drive / "a.txt", 1980, 1, 1, 0, 0, 0);
    // 1980-01-01 is year 0, month 1, day 1, which makes 0x0021 in the upper half, and midnight
    // leaves the lower half 0.
    EXPECT_EQ(FileAge("E:\\a.txt"), static_cast<std::int32_t>((1 << 5 | 1) << 16));
    // From 2044 on the packed value has its top bit set; only -1 means absent.
    TempWorld::setModified(drive / "a.txt", 2050, 3, 4, 5, 6, 8);
    // 2050 - 1980 = 70, so the date is 0x8C64, and 05:06:08 with its seconds halved is 0x28C4:
    // together 0x8C6428C4. Years from 1980 + 64 = 2044 on set the top bit and make the signed
    // value negative, so callers must compare with -1 and not test for less than 0.
    std::uint32_t expected = ((70u << 9 | 3u << 5 | 4u) << 16) | (5u << 11 | 6u << 5 | 4u);
    EXPECT_EQ(FileAge("E:\\a.txt"), static_cast<std::int32_t>(expected));
    EXPECT_LT(FileAge("E:\\a.txt"), 0);
}

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(FileApiTest, FileAgeFollowsLinks)
{
    TempWorld::writeFile(drive / "echt.txt", "x");
    TempWorld::setModified(drive / "echt.txt", 2020, 6, 15, 13, 45, 31);
    fs::create_symlink(drive / "echt.txt", drive / "link.txt");
    // The link was made just now; the 2020 date shows that the target's time is read and not the
    // link's.
    EXPECT_EQ(FileAge("E:\\link.txt"), static_cast<std::int32_t>(0x50CF6DAF));
}
#endif

// --- CopyFileA ---

TEST_F(FileApiTest, CopyKeepsBytesAndModificationTime)
{
    std::string content;
    // Just over 3 MiB and an odd length, so a copy working in blocks of an even size has to end
    // with a partial one. Steps of 7 run through all 256 byte values, zero included.
    for (int i = 0; i < 3 * 1024 * 1024 + 5; ++i)
        content += static_cast<char>(i * 7);
    TempWorld::writeFile(drive / "quelle.mp3", content);
    TempWorld::setModified(drive / "quelle.mp3", 2015, 4, 3, 2, 1, 0);
    fs::create_directories(drive / "ziel");

    EXPECT_EQ(CopyFileA("E:\\quelle.mp3", "E:\\ziel\\kopie.mp3", 1), 1);
    EXPECT_EQ(TempWorld::readFile(drive / "ziel" / "kopie.mp3"), content);
    EXPECT_EQ(modifiedOf(drive / "quelle.mp3"), modifiedOf(drive / "ziel" / "kopie.mp3"));
    // No temporary file left behind.
    EXPECT_EQ(TempWorld::snapshot(drive / "ziel"), "f kopie.mp3 " + std::to_string(content.size()) + " ...\n");
}

// A later run must be able to replace or delete what it copied, whatever
// the source's attributes.
TEST_F(FileApiTest, CopyOfAReadOnlySourceCanBeDeleted)
{
    TempWorld::writeFile(drive / "quelle.mp3", "ton");
    // On Windows a read-only file cannot be deleted, so a copy that took over this attribute would
    // make the delete below fail.
    fs::permissions(drive / "quelle.mp3", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(CopyFileA("E:\\quelle.mp3", "E:\\kopie.mp3", 1), 1);
    EXPECT_EQ(DeleteFileA("E:\\kopie.mp3"), 1);
    EXPECT_FALSE(fs::exists(drive / "kopie.mp3"));
    fs::permissions(drive / "quelle.mp3", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(FileApiTest, CopyEmptyFile)
{
    TempWorld::writeFile(drive / "leer", "");
    // Reading zero bytes is the end of the file and not a failure: the target must be made all the
    // same.
    EXPECT_EQ(CopyFileA("E:\\leer", "E:\\leer2", 1), 1);
    EXPECT_EQ(TempWorld::readFile(drive / "leer2"), "");
}

TEST_F(FileApiTest, CopyWithFailIfExistsLeavesTargetAlone)
{
    TempWorld::writeFile(drive / "q.txt", "neu");
    TempWorld::writeFile(drive / "z.txt", "alt");
    TempWorld::setModified(drive / "z.txt", 2001, 1, 1);
    std::string before = TempWorld::snapshot(drive);
    // The snapshot shows name, size and content but not the time, so a target rewritten with the
    // same bytes would be noticed by its time alone.
    const fs::file_time_type mtime = modifiedOf(drive / "z.txt");

    EXPECT_EQ(CopyFileA("E:\\q.txt", "E:\\z.txt", 1), 0);
    EXPECT_EQ(TempWorld::snapshot(drive), before);
    EXPECT_EQ(modifiedOf(drive / "z.txt"), mtime);

#ifndef _WIN32 // symbolic links: Linux only
    // A dangling link is an existing name too.
    fs::create_symlink(drive / "nirgends", drive / "link.txt");
    // fs::exists follows links and says no for this one, so a check built on it would take the
    // name as free.
    EXPECT_EQ(CopyFileA("E:\\q.txt", "E:\\link.txt", 1), 0);
    EXPECT_TRUE(fs::is_symlink(drive / "link.txt"));
#endif
}

TEST_F(FileApiTest, CopyWithoutFailIfExistsReplaces)
{
    TempWorld::writeFile(drive / "q.txt", "neu");
    TempWorld::writeFile(drive / "z.txt", "alt und lang");
    // The new content is shorter, 3 bytes against 12, so writing over the old file without cutting
    // it would leave old bytes at the end.
    EXPECT_EQ(CopyFileA("E:\\q.txt", "E:\\z.txt", 0), 1);
    EXPECT_EQ(TempWorld::readFile(drive / "z.txt"), "neu");
    EXPECT_EQ(TempWorld::snapshot(drive), "f q.txt 3 neu\nf z.txt 3 neu\n");
}

TEST_F(FileApiTest, CopyFailuresLeaveNothingBehind)
{
    TempWorld::writeFile(drive / "q.txt", "x");
    fs::create_directories(drive / "ordner");
    // Taken once before six failing calls and compared once after them, so a leftover from one of
    // them shows in the last line.
    std::string before = TempWorld::snapshot(drive);

    EXPECT_EQ(CopyFileA("E:\\q.txt", "E:\\fehlt\\z.txt", 1), 0); // missing target folder
    EXPECT_EQ(CopyFileA("E:\\fehlt.txt", "E:\\z.txt", 1), 0);    // missing source
    EXPECT_EQ(CopyFileA("E:\\ordner", "E:\\z.txt", 1), 0);       // source is a folder
    // With 0 an existing target may be replaced, so here the refusal is due to the target being a
    // folder.
    EXPECT_EQ(CopyFileA("E:\\q.txt", "E:\\ordner", 0), 0);       // target is a folder
    EXPECT_EQ(CopyFileA("E:\\q.txt", "Q:\\z.txt", 1), 0);        // unmapped drive
    EXPECT_EQ(CopyFileA("E:\\q.txt", "", 1), 0);
    EXPECT_EQ(TempWorld::snapshot(drive), before);
}

#ifndef _WIN32 // Linux only: permission bits
TEST_F(FileApiTest, CopyIntoReadOnlyFolderFailsCleanly)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    TempWorld::writeFile(drive / "q.txt", "x");
    fs::create_directories(drive / "ro");
    // The owner may list and enter the folder but not write, so no file can be made in it, not
    // even a temporary one. Full rights are given back right after the call.
    fs::permissions(drive / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(CopyFileA("E:\\q.txt", "E:\\ro\\z.txt", 1), 0);
    fs::permissions(drive / "ro", fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(drive / "ro"));
}
#endif

// --- DeleteFileA, MoveFileA, MoveFileExA ---

TEST_F(FileApiTest, DeleteOnlyFiles)
{
    TempWorld::writeFile(drive / "d.txt", "x");
    TempWorld::writeFile(drive / "ziel.txt", "bleibt");
    fs::create_directories(drive / "ordner");

    EXPECT_EQ(DeleteFileA("E:\\ordner"), 0);
    EXPECT_TRUE(fs::is_directory(drive / "ordner"));
    EXPECT_EQ(DeleteFileA("E:\\fehlt.txt"), 0);
    EXPECT_EQ(DeleteFileA("E:\\d.txt"), 1);
    EXPECT_FALSE(fs::exists(drive / "d.txt"));
#ifndef _WIN32 // symbolic links: Linux only
    fs::create_symlink(drive / "ziel.txt", drive / "link.txt");
    EXPECT_EQ(DeleteFileA("E:\\link.txt"), 1); // the link goes, its target stays
    EXPECT_FALSE(fs::is_symlink(drive / "link.txt"));
#endif
    EXPECT_EQ(TempWorld::readFile(drive / "ziel.txt"), "bleibt");
}

TEST_F(FileApiTest, MoveRefusesExistingTarget)
{
    TempWorld::writeFile(drive / "a.txt", "A");
    TempWorld::writeFile(drive / "b.txt", "B");
    EXPECT_EQ(MoveFileA("E:\\a.txt", "E:\\b.txt"), 0);
    EXPECT_EQ(TempWorld::snapshot(drive), "f a.txt 1 A\nf b.txt 1 B\n");

    EXPECT_EQ(MoveFileA("E:\\a.txt", "E:\\c.txt"), 1);
    EXPECT_EQ(TempWorld::snapshot(drive), "f b.txt 1 B\nf c.txt 1 A\n");
    EXPECT_EQ(MoveFileA("E:\\fehlt.txt", "E:\\d.txt"), 0);
    // Without MOVEFILE_REPLACE_EXISTING the extended call refuses an existing target just as
    // MoveFileA does.
    EXPECT_EQ(MoveFileExA("E:\\c.txt", "E:\\b.txt", 0), 0);
    EXPECT_EQ(TempWorld::snapshot(drive), "f b.txt 1 B\nf c.txt 1 A\n");
}

TEST_F(FileApiTest, MoveExReplaces)
{
    TempWorld::writeFile(drive / ".index.tmp", "neu");
    TempWorld::writeFile(drive / ".index.dat", "alt");
    EXPECT_EQ(MoveFileExA("E:\\.index.tmp", "E:\\.index.dat", MOVEFILE_REPLACE_EXISTING), 1);
    EXPECT_EQ(TempWorld::snapshot(drive), "f .index.dat 3 neu\n");
}

// --- temporaries and identities ---

struct TempNameCase
{
    const char *name;
    std::string text;
    bool temporary;
};

class CopyTemporaryName : public testing::TestWithParam<TempNameCase>
{
};

TEST_P(CopyTemporaryName, Recognised)
{
    // The form is .melodrop-copy-, then exactly eight ASCII letters or digits, then .tmp with
    // nothing after it. Names of this form are open to removal by removeCopyTemporaries, so a
    // looser match could cost a user's own file.
    EXPECT_EQ(isCopyTemporaryName(GetParam().text), GetParam().temporary);
}

// Each false row but the empty one breaks the form in one place. The HighByte name is written as
// two literals because the digit 6 after \xE4 would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(Platform, CopyTemporaryName,
                         testing::Values(TempNameCase{"Valid", ".melodrop-copy-aB3dE6gH.tmp", true},
                                         TempNameCase{"Digits", ".melodrop-copy-01234567.tmp", true},
                                         TempNameCase{"SevenChars", ".melodrop-copy-aB3dE6g.tmp", false},
                                         TempNameCase{"NineChars", ".melodrop-copy-aB3dE6gHi.tmp", false},
                                         TempNameCase{"Underscore", ".melodrop-copy-aB3_E6gH.tmp", false},
                                         TempNameCase{"Dot", ".melodrop-copy-aB3.E6gH.tmp", false},
                                         TempNameCase{"NoLeadingDot", "melodrop-copy-aB3dE6gH.tmp", false},
                                         TempNameCase{"OtherSuffix", ".melodrop-copy-aB3dE6gH.mp3", false},
                                         TempNameCase{"TrailingText", ".melodrop-copy-aB3dE6gH.tmp.x", false},
                                         TempNameCase{"UpperPrefix", ".Melodrop-copy-aB3dE6gH.tmp", false},
                                         TempNameCase{"HighByte",
                                                      ".melodrop-copy-aB3d\xE4"
                                                      "6gH.tmp",
                                                      false},
                                         TempNameCase{"Empty", "", false}),
                         [](const testing::TestParamInfo<TempNameCase> &p) { return std::string(p.param.name); });

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(FileApiTest, RemoveCopyTemporariesTouchesOnlyTemporaryFiles)
{
    // By the names a FolderFiles listing found.
    fs::path music = drive / "Musik";
    TempWorld::writeFile(music / ".melodrop-copy-AbC12345.tmp", "weg");
    TempWorld::writeFile(music / ".melodrop-copy-zzzzzzzz.tmp", "weg");
    TempWorld::writeFile(music / ".melodrop-copy-AbC1234.tmp", "bleibt");
    TempWorld::writeFile(music / ".melodrop-copy-AbC12345.tmp.mp3", "bleibt");
    TempWorld::writeFile(music / "lied.mp3", "bleibt");
    fs::create_directories(music / ".melodrop-copy-Ordner12.tmp");
    TempWorld::writeFile(drive / "anderswo.txt", "ziel");
    fs::create_symlink(drive / "anderswo.txt", music / ".melodrop-copy-Link1234.tmp");

    std::vector<std::string> names = FolderFiles("E:\\Musik").copyTemporaries();
    // The order in which a folder is listed is not fixed, so the names are sorted before
    // comparing. The link and the folder are among them, since the listing goes by name; it is the
    // removal that looks at what a name stands for.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".melodrop-copy-AbC12345.tmp", ".melodrop-copy-Link1234.tmp",
                                               ".melodrop-copy-Ordner12.tmp", ".melodrop-copy-zzzzzzzz.tmp"}));
    // A name gone since, and one that is not of the form, are left alone.
    names.push_back(".melodrop-copy-Fort1234.tmp");
    names.push_back("lied.mp3");
    // Of the six names two go, AbC12345 and zzzzzzzz. The link, the folder, the missing name and
    // lied.mp3 are passed over, each for a reason of its own.
    removeCopyTemporaries("E:\\Musik", names);
    // A link of the temporary form is not a temporary file: it and its target stay.
    EXPECT_TRUE(fs::is_symlink(music / ".melodrop-copy-Link1234.tmp"));
    EXPECT_EQ(TempWorld::readFile(drive / "anderswo.txt"), "ziel");
    fs::remove(music / ".melodrop-copy-Link1234.tmp");
    EXPECT_EQ(TempWorld::snapshot(music), "f .melodrop-copy-AbC1234.tmp 6 bleibt\n"
                                          "f .melodrop-copy-AbC12345.tmp.mp3 6 bleibt\n"
                                          "d .melodrop-copy-Ordner12.tmp/\n"
                                          "f lied.mp3 6 bleibt\n");
    // A missing folder, or a drive that is not there, is no error.
    removeCopyTemporaries("E:\\fehlt", {".melodrop-copy-AbC12345.tmp"});
    removeCopyTemporaries("Q:\\", {".melodrop-copy-AbC12345.tmp"});
    EXPECT_TRUE(FolderFiles("E:\\fehlt").copyTemporaries().empty());
}
#endif

TEST_F(FileApiTest, FileIdentityNamesOneFile)
{
    TempWorld::writeFile(drive / "a.txt", "x");
    TempWorld::writeFile(drive / "b.txt", "x");
    std::optional<FileIdentity> a = fileIdentity("E:\\a.txt");
    ASSERT_TRUE(a);
#ifdef _WIN32
    EXPECT_EQ(fileIdentity("e:/A.TXT"), a) << "letter case is no other file on a drive that ignores it";
#endif
#ifndef _WIN32 // symbolic links: Linux only
    // A symbolic link is followed, and a hard link is a second name for the same file, so both
    // give the identity of a.txt.
    fs::create_symlink(drive / "a.txt", drive / "sym.txt");
    fs::create_hard_link(drive / "a.txt", drive / "hart.txt");
    EXPECT_EQ(fileIdentity("E:\\sym.txt"), a);
    EXPECT_EQ(fileIdentity("e:/hart.txt"), a);
#endif
    // There is no folder sub: the .. takes it out of the path before the file system is asked,
    // which on Linux would otherwise find nothing.
    EXPECT_EQ(fileIdentity("E:\\sub\\..\\a.txt"), a);
    EXPECT_NE(fileIdentity("E:\\b.txt"), a);
    EXPECT_FALSE(fileIdentity("E:\\fehlt.txt"));
    EXPECT_FALSE(fileIdentity("Q:\\a.txt"));
}

// --- Sources named outside Windows-1252 ---

// "竹内_まりや.mp3", as the file system spells it.
const std::string kJapaneseName = "\xE7\xAB\xB9\xE5\x86\x85_\xE3\x81\xBE\xE3\x82\x8A\xE3\x82\x84.mp3";

TEST_F(FileApiTest, FileSizeOfAUtf8Path)
{
    TempWorld::writeFile(drive / "J-Pop" / pathOfUtf8(kJapaneseName), "plastic love");
    fs::create_directories(drive / "J-Pop" / pathOfUtf8("\xE2\x99\xAA"));
    struct Case
    {
        std::string path;
        std::optional<std::uint64_t> size;
    };
    // The content has 12 bytes. The drive letter's case and the kind of slash make no difference,
    // while a folder, a missing file and a missing drive give no size.
    std::vector<Case> cases = {Case{"E:\\J-Pop\\" + kJapaneseName, 12},
                               Case{"e:/J-Pop/" + kJapaneseName, 12},
                               Case{"E:\\J-Pop\\\xE2\x99\xAA", std::nullopt}, // a folder
                               Case{"E:\\J-Pop\\fehlt.mp3", std::nullopt},
                               Case{"Q:\\" + kJapaneseName, std::nullopt},
                               Case{"", std::nullopt}};
#ifndef _WIN32 // symbolic links: Linux only
    fs::create_symlink(drive / "J-Pop" / pathOfUtf8(kJapaneseName), drive / "J-Pop" / "verweis.mp3");
    cases.push_back(Case{"E:\\J-Pop\\verweis.mp3", 12}); // links followed
#endif
    for (const Case &c : cases)
        EXPECT_EQ(fileSizeUtf8(c.path), c.size) << c.path;
    // The same bytes taken as Windows-1252 name no file.
    EXPECT_FALSE(fileSize("E:\\J-Pop\\" + kJapaneseName));
}

TEST_F(FileApiTest, CopyFromAUtf8Source)
{
    TempWorld::writeFile(drive / "J-Pop" / pathOfUtf8(kJapaneseName), "plastic love");
    TempWorld::setModified(drive / "J-Pop" / pathOfUtf8(kJapaneseName), 1984, 4, 25);
    fs::create_directories(drive / "Musik");
    const std::string source = "E:\\J-Pop\\" + kJapaneseName;

    // Without the flag the bytes are taken as Windows-1252 and name no file.
    EXPECT_FALSE(copyToTemporary(source.c_str(), "E:\\Musik\\______.mp3", nullptr, false));
    // The last argument says that the source is UTF-8. The copy now lies under a temporary name,
    // and the target appears with placeCopy.
    const std::optional<PendingCopy> copy = copyToTemporary(source.c_str(), "E:\\Musik\\______.mp3", nullptr, false,
                                                            true);
    ASSERT_TRUE(copy);
    ASSERT_TRUE(placeCopy(*copy));
    EXPECT_EQ(TempWorld::readFile(drive / "Musik" / "______.mp3"), "plastic love");
    EXPECT_EQ(modifiedOf(drive / "Musik" / "______.mp3"), modifiedOf(drive / "J-Pop" / pathOfUtf8(kJapaneseName)));

    // The checks of every copy hold: an existing target is never touched (the
    // placing refuses its name, and nothing of the copy stays), a missing
    // source copies nothing.
    const std::optional<PendingCopy> again = copyToTemporary(source.c_str(), "E:\\Musik\\______.mp3", nullptr,
                                                             false, true);
    ASSERT_TRUE(again);
    EXPECT_FALSE(placeCopy(*again));
    // Windows has two codes for a name in use, and either is accepted. The code is read before a
    // further file call can set another.
    EXPECT_TRUE(wincode::FileExists == static_cast<int>(GetLastError())
                || wincode::AlreadyExists == static_cast<int>(GetLastError()))
        << GetLastError();
    EXPECT_FALSE(copyToTemporary("E:\\J-Pop\\\xE2\x99\xAA.mp3", "E:\\Musik\\_.mp3", nullptr, false, true));
    // This one call does both steps and reports the refusal as 0. The snapshot then shows the
    // first copy alone, without a temporary from the failed attempts.
    EXPECT_EQ(copyFileCancellable(source.c_str(), "E:\\Musik\\______.mp3", nullptr, true, true), 0);
    EXPECT_EQ(TempWorld::snapshot(drive / "Musik"), "f ______.mp3 12 plastic love\n");

    // The target's name stays Windows-1252.
    EXPECT_EQ(copyFileCancellable(source.c_str(), "E:\\Musik\\K\xE4se.mp3", nullptr, true, true), 1);
    EXPECT_EQ(TempWorld::readFile(drive / "Musik" / pathOfUtf8("K\xC3\xA4se.mp3")), "plastic love");
}

// --- GetLogicalDrives ---

TEST_F(FileApiTest, LogicalDrivesAreTheDrivesThereAre)
{
    // Bit 0 stands for A, so E is bit 4 with the value 16 and Z is bit 25.
    const auto has = [](DWORD drives, char letter) { return (drives & (DWORD(1) << (letter - 'A'))) != 0; };
    const DWORD drives = GetLogicalDrives();
    EXPECT_TRUE(has(drives, 'E'));
    EXPECT_TRUE(has(drives, 'Z')); // the file system's root, on Linux and under Wine
#ifndef _WIN32                     // Wine counts a letter whose folder is not there (drives/ of its prefix)
    EXPECT_FALSE(has(drives, 'Q'));
#endif
    world.mapDrive('Q');
    EXPECT_TRUE(has(GetLogicalDrives(), 'Q'));
}

// --- ExclusiveFileLock ---

TEST_F(FileApiTest, LockIsHeldByOneAtATime)
{
    TempWorld::writeFile(drive / ".index.dat", "a\r\n");
    ExclusiveFileLock first;
    ExclusiveFileLock second;
    // The second argument says whether a missing file may be made. The file exists here, so it
    // makes no difference to the outcome.
    ASSERT_EQ(first.take("E:\\.index.dat", false), ExclusiveFileLock::Outcome::Taken);
    // Both locks are in one process, so the lock must hold between two objects and not just
    // between two programs.
    EXPECT_EQ(second.take("E:\\.index.dat", true), ExclusiveFileLock::Outcome::Busy);
    first.release();
    EXPECT_EQ(second.take("E:\\.index.dat", false), ExclusiveFileLock::Outcome::Taken);
    EXPECT_EQ(TempWorld::readFile(drive / ".index.dat"), "a\r\n");
}

#ifndef _WIN32 // Linux only: the lock is flock on the file itself
TEST_F(FileApiTest, LockFollowsAFilePutUnderTheName)
{
    TempWorld::writeFile(drive / ".index.dat", "alt");
    ExclusiveFileLock old;
    ASSERT_EQ(old.take("E:\\.index.dat", false), ExclusiveFileLock::Outcome::Taken);
    // The holder replaces the file; the name now has a file nobody holds.
    TempWorld::writeFile(drive / ".index.tmp", "neu");
    // After the rename the old lock is on a file that has lost its name, and old still holds it.
    // Busy for the next taker would mean that the lock went by the name and not by the file.
    fs::rename(drive / ".index.tmp", drive / ".index.dat");
    ExclusiveFileLock next;
    EXPECT_EQ(next.take("E:\\.index.dat", false), ExclusiveFileLock::Outcome::Taken);
}
#endif

TEST_F(FileApiTest, LockOnAMissingFile)
{
    ExclusiveFileLock lock;
    // With false a missing file is neither made nor locked. With true it can be made, but the
    // drive still has to be there, as the try on Q shows.
    EXPECT_EQ(lock.take("E:\\.index.dat", false), ExclusiveFileLock::Outcome::NotTaken);
    EXPECT_FALSE(fs::exists(drive / ".index.dat"));
    EXPECT_EQ(lock.take("Q:\\.index.dat", true), ExclusiveFileLock::Outcome::NotTaken);

    // Made for the lock, and gone again while nothing was written to it.
    ASSERT_EQ(lock.take("E:\\.index.dat", true), ExclusiveFileLock::Outcome::Taken);
    EXPECT_TRUE(fs::exists(drive / ".index.dat"));
    lock.release();
    EXPECT_FALSE(fs::exists(drive / ".index.dat"));

    // Written to while held: it stays.
    ASSERT_EQ(lock.take("E:\\.index.dat", true), ExclusiveFileLock::Outcome::Taken);
    TempWorld::writeFile(drive / ".index.dat", "titel.mp3\r\n");
    // For a file that take has made, release goes by what was written: the empty one above is
    // deleted, these 11 bytes stay.
    lock.release();
    EXPECT_EQ(TempWorld::readFile(drive / ".index.dat"), "titel.mp3\r\n");
}

#ifndef _WIN32 // Linux only: symbolic links
TEST_F(FileApiTest, LockNeverMakesAFileOffTheDrive)
{
    const fs::path outside = world.root() / "draussen";
    fs::create_directories(outside);
    // The link points to a file outside the drive that does not exist. Opening it with leave to
    // create would follow the link and make that file.
    fs::create_symlink(outside / "index", drive / ".index.dat");
    ExclusiveFileLock lock;
    EXPECT_EQ(lock.take("E:\\.index.dat", true), ExclusiveFileLock::Outcome::NotTaken);
    EXPECT_FALSE(fs::exists(outside / "index"));
}
#endif

} // namespace

namespace {

// The last error is the failing call's own: what libc calls between the
// failure and GetLastError leave in errno (a failed close, ENOSPC, a call
// that succeeds) does not change it.
TEST_F(FileApiTest, LastErrorIsKeptByTheFailingCall)
{
    TempWorld::writeFile(drive / "da.txt", "x");
    TempWorld::writeFile(drive / "db.txt", "y");
    struct Row
    {
        const char *name;
        std::function<BOOL()> fail;
    } rows[] = {
        {"delete a missing file", [] { return DeleteFileA("E:\\fehlt.txt"); }},
        {"copy from a missing folder", [] { return CopyFileA("E:\\weg\\a.txt", "E:\\b.txt", 1); }},
        {"move onto an existing name", [] { return MoveFileA("E:\\da.txt", "E:\\db.txt"); }},
        {"a folder under a file", [] { return CreateDirectoryA("E:\\da.txt\\neu"); }},
        {"a drive that is not there", [] { return DeleteFileA("Q:\\a.txt"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, so that a row whose call sets nothing cannot pass with the code of
        // the row before.
        SetLastError(0);
        ASSERT_FALSE(row.fail());
        const DWORD code = GetLastError();
        EXPECT_NE(code, 0u);
        // Further down errno is set to ENOSPC, which maps to this code. Were it the row's own
        // answer already, the test could not tell a kept code from one worked out late.
        EXPECT_NE(code, static_cast<DWORD>(wincode::DiskFull));
#ifndef _WIN32
        // A failing call of the C library in between (on Windows, the
        // runtime's check of its arguments would end the program instead).
        EXPECT_EQ(close(-1), -1);
        EXPECT_EQ(errno, EBADF);
#endif
        // If GetLastError translated errno when asked, it would now answer DiskFull.
        errno = ENOSPC;
        // A call that succeeds must leave the last error alone. The folder is removed right after,
        // so that the same call can succeed in the next row.
        EXPECT_TRUE(CreateDirectoryA("E:\\ok"));
        ASSERT_TRUE(fs::remove(drive / "ok"));
        EXPECT_EQ(GetLastError(), code);
    }
    // The loop compares each code with itself at a later time; this pins one to its meaning, a
    // missing file giving FileNotFound.
    DeleteFileA("E:\\fehlt.txt");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(wincode::FileNotFound));
}

} // namespace
