// The player update's plan as a value: small player states in, plans out. The
// plan only looks: the player is byte for byte the same after it was made.
#include "itunesplugs_testlib.h"

#include "common/cp1252.h"
#include "engine/updateplan.h"

#include <gtest/gtest.h>

namespace {

using namespace testlib;
using engine::EntryAction;
using engine::NotPossibleReason;
using engine::UpdatePlan;

std::string actionText(const engine::PlannedEntry &e)
{
    switch (e.action) {
    case EntryAction::Copy:
        return "copy " + e.name + " " + std::to_string(e.bytes);
    case EntryAction::Replace:
        return "replace " + e.name + " " + std::to_string(e.replacedBytes) + " by " + std::to_string(e.bytes);
    case EntryAction::AlreadyThere:
        return (e.usersFile ? "there, the user's, " : "there ") + e.name;
    case EntryAction::Repeat:
        return "repeat " + e.name;
    case EntryAction::NotPossible:
        break;
    }
    switch (e.reason) {
    case NotPossibleReason::NoLocation:
        return "no location";
    case NotPossibleReason::NotAFileName:
        return "no file name";
    case NotPossibleReason::SourceMissing:
        return "source missing " + e.name;
    case NotPossibleReason::None:
        break;
    }
    return "?";
}

// The plan printed a line a fact, so that a failure shows both plans. The
// bytes are the sources' own (the plan's room counts whole clusters).
std::string describe(const UpdatePlan &plan)
{
    std::string out;
    std::uint64_t toCopy = 0;
    for (const auto &e : plan.entries) {
        out += actionText(e) + "\n";
        toCopy += e.action == EntryAction::Copy || e.action == EntryAction::Replace ? e.bytes : 0;
    }
    for (const auto &line : plan.deletes)
        out += "delete " + line + "\n";
    out += "bytes to copy " + std::to_string(toCopy) + ", freed " + std::to_string(plan.bytesFreed) + "\n";
    if (plan.indexUnchanged)
        out += "index unchanged\n";
    return out;
}

struct PlanCase
{
    const char *name;
    std::vector<std::pair<std::string, std::string>> playerFiles; // below Musik, Windows-1252 name -> bytes
    std::optional<std::vector<std::string>> index;                // the old .index.dat
    std::vector<std::string> paths;                               // the entries' sources; "" no location
    std::string expected;
};

class PlanTest : public testing::TestWithParam<PlanCase>
{
protected:
    SyncWorld w;
};

TEST_P(PlanTest, PlanFollowsThePlayerAndChangesNothing)
{
    const PlanCase &c = GetParam();
    if (std::string_view(c.name) == "CaseVariantOfAPlaylistName")
        MELODROP_SKIP_ON_WINDOWS("the player tells letter case apart, as Linux does");
    for (const auto &[name, bytes] : c.playerFiles)
        TempWorld::writeFile(w.player / "Musik" / pathOfUtf8(cp1252ToUtf8(name)), bytes);
    if (c.index)
        TempWorld::writeFile(w.player / ".index.dat", indexOf(*c.index));
    std::vector<PlaylistEntry> entries;
    int id = 100;
    for (const std::string &path : c.paths)
        entries.push_back(PlaylistEntry{id++, path, false});

    const std::string before = w.snapshot();
    const UpdatePlan plan = engine::PlanUpdate(entries, "E:", "Musik\\");
    EXPECT_EQ(describe(plan), c.expected);
    EXPECT_EQ(w.snapshot(), before);
    EXPECT_EQ(plan.entries.size(), entries.size());
}

const std::string kGone = "C:\\Musik\\Weg\\" + kKaese;
const std::string kKaeseAlbumEins = "01 K\xE4se & Brot (Album Eins).mp3";
const std::string kKaeseAlbumZwei = "01 K\xE4se & Brot (Album Zwei).mp3";

INSTANTIATE_TEST_SUITE_P(
    States, PlanTest,
    testing::Values(PlanCase{"EmptyPlayerCopiesAll",
                             {},
                             std::nullopt,
                             {kKaeseEins, kStrasseEins},
                             "copy " + kKaese + " 10\ncopy " + kStrasse + " 7\nbytes to copy 17, freed 0\n"},
                    PlanCase{"EverythingThere",
                             {{kKaese, "kaese-eins"}, {kStrasse, "strasse"}},
                             std::vector<std::string>{kKaese, kStrasse},
                             {kKaeseEins, kStrasseEins},
                             "there " + kKaese + "\nthere " + kStrasse
                                 + "\nbytes to copy 0, freed 0\nindex unchanged\n"},
                    // A line whose file is gone just drops out of the index.
                    PlanCase{"LeaversAreDeletedOnceAndFreeTheirBytes",
                             {{kKaese, "kaese-eins"}, {"alt.mp3", "12345"}},
                             std::vector<std::string>{"alt.mp3", kKaese, "alt.mp3", "weg.mp3"},
                             {kKaeseEins},
                             "there " + kKaese + "\ndelete alt.mp3\nbytes to copy 0, freed 5\n"},
                    PlanCase{"IndexLinesThatAreNoPlainNamesNeverDelete",
                             {},
                             std::vector<std::string>{"..\\x", "a\\b", "", "..", "C:x"},
                             {kStillePath},
                             "copy " + kStille + " 6\nbytes to copy 6, freed 0\n"},
                    // Every title gets a name of its own: the second source of a name
                    // takes its album's; the same source again is the same title.
                    PlanCase{"SameNameFromAnotherSource",
                             {},
                             std::nullopt,
                             {kKaeseEins, kKaeseZwei, kKaeseEins},
                             "copy " + kKaese + " 10\ncopy " + kKaeseAlbumZwei + " 10\nrepeat " + kKaese
                                 + "\nbytes to copy 20, freed 0\n"},
                    // The file of the source's size is that title's, wherever it stands in
                    // the playlist: the name stays with it from run to run.
                    PlanCase{"TheTitleKeepsItsNameWhenTheFirstIsFree",
                             {{kKaeseAlbumZwei, "kaese-zwei"}},
                             std::vector<std::string>{kKaese, kKaeseAlbumZwei},
                             {kStrasseEins, kKaeseZwei},
                             "copy " + kStrasse + " 7\nthere " + kKaeseAlbumZwei + "\nbytes to copy 7, freed 0\n"},
                    // A file of the tool's of another size is another recording: it leaves for the title.
                    PlanCase{"AnotherRecordingUnderTheNameIsReplaced",
                             {{kKaese, "alt"}},
                             std::vector<std::string>{kKaese},
                             {kKaeseEins},
                             "replace " + kKaese + " 3 by 10\nbytes to copy 10, freed 3\n"},
                    // The music stays while the PC lacks the source; the name is free for
                    // another title when no file of the tool's stands under it.
                    PlanCase{"MissingSourceKeepsTheToolsFile",
                             {{kKaese, "x"}},
                             std::vector<std::string>{kKaese},
                             {kGone},
                             "there " + kKaese + "\nbytes to copy 0, freed 0\nindex unchanged\n"},
                    PlanCase{"MissingSourceLeavesTheNameToTheNext",
                             {},
                             std::nullopt,
                             {kGone, kKaeseZwei},
                             "source missing " + kKaese + "\ncopy " + kKaese + " 10\nbytes to copy 10, freed 0\n"},
                    PlanCase{"NoLocationAndNoFileName",
                             {},
                             std::nullopt,
                             {"", "C:\\Musik\\", "C:\\Musik\\.."},
                             "no location\nno file name\nno file name\nbytes to copy 0, freed 0\n"},
                    // On a file system that tells letter case apart the old file is
                    // another one, and the file under the playlist's spelling the user's:
                    // the title gets a name of its own.
                    PlanCase{"CaseVariantOfAPlaylistName",
                             {{kStille, "s"}, {"stille.mp3", "alt"}},
                             std::vector<std::string>{"stille.mp3"},
                             {kStillePath},
                             "copy Stille (Musik).mp3 6\ndelete stille.mp3\nbytes to copy 6, freed 3\n"},
                    // A file no index listed is never the tool's: of the source's size it
                    // counts as the title (but goes into no index), of another size the
                    // title takes a name of its own beside it.
                    PlanCase{"UsersFileUnderATitlesName",
                             {{kKaese, "eigen"}, {kStrasse, "strasse"}},
                             std::vector<std::string>{kStrasse, "alt.mp3"},
                             {kKaeseEins, kStrasseEins, kKaeseZwei, kKaeseEins},
                             "copy " + kKaeseAlbumEins + " 10\nthere " + kStrasse + "\ncopy " + kKaeseAlbumZwei
                                 + " 10\nrepeat " + kKaeseAlbumEins + "\nbytes to copy 20, freed 0\n"},
                    // A player whose index was lost: every file there is the user's.
                    PlanCase{"IndexLostEveryFileIsTheUsers",
                             {{kKaese, "kaese-eins"}, {kStrasse, "strasse"}},
                             std::nullopt,
                             {kKaeseEins, kStrasseEins, kStillePath},
                             "there, the user's, " + kKaese + "\nthere, the user's, " + kStrasse + "\ncopy " + kStille
                                 + " 6\nbytes to copy 6, freed 0\n"},
                    // The name stays the tool's while its copy is missing: copied again.
                    PlanCase{"ListedNameWithoutFileIsCopied",
                             {},
                             std::vector<std::string>{kKaese},
                             {kKaeseEins},
                             "copy " + kKaese + " 10\nbytes to copy 10, freed 0\n"}),
    [](const testing::TestParamInfo<PlanCase> &row) { return std::string(row.param.name); });

struct NameCase
{
    const char *name;
    std::string source;             // a Windows path
    std::vector<std::string> names; // its first names on the player, in order
};

class PlayerNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(PlayerNameTest, NamesValidOnFat)
{
    const NameCase &c = GetParam();
    const engine::NameCandidates names(engine::playerFileName(ExtractName(c.source)), c.source);
    for (std::size_t k = 0; k < c.names.size(); ++k)
        EXPECT_EQ(names[k], c.names[k]) << k;
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_LE(names[k].size(), engine::kMaxNameBytes);
        EXPECT_TRUE(engine::isPlainFileName(names[k]));
        EXPECT_EQ(names[k].find_first_of("\\/:*?\"<>|"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PlayerNameTest,
    testing::Values(NameCase{"Plain",
                             "C:\\Musik\\Swing\\Sing Sing Sing.mp3",
                             {"Sing Sing Sing.mp3", "Sing Sing Sing (Swing).mp3", "Sing Sing Sing (Swing) (2).mp3",
                              "Sing Sing Sing (Swing) (3).mp3"}},
                    NameCase{"NoFolder", "C:\\Lied.mp3", {"Lied.mp3", "Lied (2).mp3", "Lied (3).mp3"}},
                    NameCase{"NoExtension", "C:\\A\\Lied", {"Lied", "Lied (A)"}},
                    NameCase{"FatForbidden",
                             "C:\\AC:DC?\\Wer*bin \"ich\"<>|.mp3",
                             {"Wer_bin _ich____.mp3", "Wer_bin _ich____ (AC_DC_).mp3"}},
                    NameCase{"TrailingDotOrBlank", "C:\\Album.\\Ende.", {"Ende_", "Ende_ (Album.)"}},
                    NameCase{"TooLong",
                             "C:\\A\\" + std::string(300, 'x') + ".mp3",
                             {std::string(251, 'x') + ".mp3", std::string(247, 'x') + " (A).mp3"}}),
    [](const testing::TestParamInfo<NameCase> &row) { return std::string(row.param.name); });

TEST(PlanPaths, FolderAndIndexPathsFollowDriveAndSubDirectory)
{
    SyncWorld w;
    const UpdatePlan inMusik = engine::PlanUpdate({}, "E:", "Musik\\Neu\\");
    EXPECT_EQ(inMusik.folder, "E:\\Musik\\Neu\\");
    EXPECT_EQ(inMusik.copyFolder, "E:\\Musik\\Neu");
    EXPECT_EQ(inMusik.playerIndexPath, "E:\\.index.dat");
    EXPECT_EQ(inMusik.newIndexPath, "E:\\.index.tmp");
    const UpdatePlan inRoot = engine::PlanUpdate({}, "E:", "");
    EXPECT_EQ(inRoot.folder, "E:\\");
    EXPECT_EQ(inRoot.copyFolder, "E:\\");
}

} // namespace

namespace {

using namespace testlib;

// The size the library records for a file stands for the source until a copy
// is due: a file of that size is the title's without a look at the PC; when
// none is, the source itself decides.
TEST(PlanLibrarySize, TheLibrarysSizeStandsForTheSource)
{
    struct Case
    {
        const char *what;
        std::uint64_t librarySize;
        std::string onPlayer; // the tool's file under the title's name
        std::string expected;
    };
    const std::string gone = "C:\\Musik\\Weg\\" + kKaese;
    for (const Case &c :
         {Case{"the library's size there, the source gone", 3, "alt", "there " + kKaese + "\n"},
          Case{"a stale size: the source's own decides", 99, "kaese-eins", "there " + kKaese + "\n"},
          Case{"neither: copied with the source's size", 99, "alt", "replace " + kKaese + " 3 by 10\n"}}) {
        SCOPED_TRACE(c.what);
        SyncWorld w;
        TempWorld::writeFile(w.player / "Musik" / pathOfUtf8(kKaeseDisk), c.onPlayer);
        TempWorld::writeFile(w.player / ".index.dat", indexOf({kKaese}));
        PlaylistEntry entry{101, c.librarySize == 3 ? gone : kKaeseEins, false};
        entry.librarySize = c.librarySize;
        const UpdatePlan plan = engine::PlanUpdate({entry}, "E:", "Musik\\");
        ASSERT_EQ(plan.entries.size(), 1u);
        EXPECT_EQ(actionText(plan.entries[0]) + "\n", c.expected);
    }
}

} // namespace
