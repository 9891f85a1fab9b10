// The player update's plan as a value: small player states in, plans out. The
// plan only looks: the player is byte for byte the same after it was made.
#include "itunesplugs_testlib.h"

#include "engine/updateplan.h"
#include "common/cp1252.h"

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
    case EntryAction::AlreadyThere:
        return (e.usersFile ? "there, the user's, " : "there ") + e.name;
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
    case NotPossibleReason::SameFileName:
        return (e.usersFile ? "same name as the user's " : "same name ") + e.name;
    case NotPossibleReason::None:
        break;
    }
    return "?";
}

// The plan printed a line a fact, so that a failure shows both plans.
std::string describe(const UpdatePlan &plan)
{
    std::string out;
    for (const auto &e : plan.entries)
        out += actionText(e) + "\n";
    for (const auto &line : plan.newIndexLines)
        out += "index " + line + "\n";
    for (const auto &line : plan.deletes)
        out += "delete " + line + "\n";
    out += "bytes to copy " + std::to_string(plan.bytesToCopy) + ", freed " + std::to_string(plan.bytesFreed) + "\n";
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
    for (const auto &[name, bytes] : c.playerFiles)
        TempWorld::writeFile(w.player / "Musik" / cp1252ToUtf8(name), bytes);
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

INSTANTIATE_TEST_SUITE_P(
    States, PlanTest,
    testing::Values(
        PlanCase{"EmptyPlayerCopiesAll", {}, std::nullopt, {kKaeseEins, kStrasseEins},
                 "copy " + kKaese + " 10\ncopy " + kStrasse + " 7\nindex " + kKaese + "\nindex " + kStrasse
                     + "\nbytes to copy 17, freed 0\n"},
        PlanCase{"EverythingThere", {{kKaese, "alt"}, {kStrasse, "alt"}}, std::vector<std::string>{kKaese, kStrasse},
                 {kKaeseEins, kStrasseEins},
                 "there " + kKaese + "\nthere " + kStrasse + "\nindex " + kKaese + "\nindex " + kStrasse
                     + "\nbytes to copy 0, freed 0\nindex unchanged\n"},
        PlanCase{"LeaversAreDeletedOnceAndFreeTheirBytes", {{kKaese, "k"}, {"alt.mp3", "12345"}},
                 std::vector<std::string>{"alt.mp3", kKaese, "alt.mp3", "weg.mp3"}, {kKaeseEins},
                 "there " + kKaese + "\nindex " + kKaese
                     + "\ndelete alt.mp3\ndelete weg.mp3\nbytes to copy 0, freed 5\n"},
        PlanCase{"IndexLinesThatAreNoPlainNamesNeverDelete", {}, std::vector<std::string>{"..\\x", "a\\b", "", "..", "C:x"},
                 {kStillePath}, "copy " + kStille + " 6\nindex " + kStille + "\nbytes to copy 6, freed 0\n"},
        PlanCase{"SameNameFromAnotherSource", {}, std::nullopt, {kKaeseEins, kKaeseZwei, kKaeseEins},
                 "copy " + kKaese + " 10\nsame name " + kKaese + "\nthere " + kKaese + "\nindex " + kKaese + "\nindex "
                     + kKaese + "\nindex " + kKaese + "\nbytes to copy 10, freed 0\n"},
        PlanCase{"FileThereBelongsToTheFirstEntryThatFindsIt", {{kKaese, "alt"}}, std::vector<std::string>{kKaese},
                 {kKaeseZwei, kKaeseEins},
                 "there " + kKaese + "\nsame name " + kKaese + "\nindex " + kKaese + "\nindex " + kKaese
                     + "\nbytes to copy 0, freed 0\n"},
        PlanCase{"MissingSourceLeavesTheNameToTheNext", {}, std::nullopt, {kGone, kKaeseZwei},
                 "source missing " + kKaese + "\ncopy " + kKaese + " 10\nindex " + kKaese + "\nindex " + kKaese
                     + "\nbytes to copy 10, freed 0\n"},
        PlanCase{"NoLocationAndNoFileName", {}, std::nullopt, {"", "C:\\Musik\\", "C:\\Musik\\.."},
                 "no location\nno file name\nno file name\nbytes to copy 0, freed 0\n"},
        // On a file system that tells letter case apart the old file is
        // another one, and the file under the playlist's spelling the user's.
        PlanCase{"CaseVariantOfAPlaylistName", {{kStille, "s"}, {"stille.mp3", "alt"}},
                 std::vector<std::string>{"stille.mp3"}, {kStillePath},
                 "there, the user's, " + kStille + "\ndelete stille.mp3\nbytes to copy 0, freed 3\n"},
        // A file no index listed is on the player but never the tool's: no
        // index line, so no later run deletes it. The titles the tool copied
        // stay managed, also a second entry of the user's name.
        PlanCase{"UsersFileUnderATitlesName", {{kKaese, "eigen"}, {kStrasse, "s"}},
                 std::vector<std::string>{kStrasse, "alt.mp3"}, {kKaeseEins, kStrasseEins, kKaeseZwei, kKaeseEins},
                 "there, the user's, " + kKaese + "\nthere " + kStrasse + "\nsame name as the user's " + kKaese
                     + "\nthere, the user's, " + kKaese + "\nindex " + kStrasse
                     + "\ndelete alt.mp3\nbytes to copy 0, freed 0\n"},
        // A player whose index was lost: every file there is the user's.
        PlanCase{"IndexLostEveryFileIsTheUsers", {{kKaese, "k"}, {kStrasse, "s"}}, std::nullopt,
                 {kKaeseEins, kStrasseEins, kStillePath},
                 "there, the user's, " + kKaese + "\nthere, the user's, " + kStrasse + "\ncopy " + kStille + " 6\nindex "
                     + kStille + "\nbytes to copy 6, freed 0\n"},
        // The name stays the tool's while its copy is missing: copied again, listed.
        PlanCase{"ListedNameWithoutFileIsCopied", {}, std::vector<std::string>{kKaese}, {kKaeseEins},
                 "copy " + kKaese + " 10\nindex " + kKaese + "\nbytes to copy 10, freed 0\nindex unchanged\n"}),
    [](const testing::TestParamInfo<PlanCase> &row) { return std::string(row.param.name); });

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
