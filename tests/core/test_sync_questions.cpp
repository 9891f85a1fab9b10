// What a run asks before it changes anything, and what a cancelled run
// leaves: a big deletion is asked first and "Nein" changes nothing; a cancel
// keeps a playlist file of exactly the titles on the player.
#include "itunesplugs_testlib.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

class AskingProgress : public SyncProgress
{
public:
    bool confirmDeletes(int deletes, int copies) override
    {
        asked.push_back(std::to_string(deletes) + " deletes, " + std::to_string(copies) + " copies");
        return answer;
    }
    void copying(int done, int total) override
    {
        if (done > 0 && done <= last)
            wentBack = true;
        last = done;
        (void)total;
    }
    // The cancel comes as the copy after the first cancelAfter ones starts:
    // those are placed, however the run batches them.
    void beforeCopy() override
    {
        if (cancel && ++started > cancelAfter)
            *cancel = true;
    }

    std::vector<std::string> asked;
    bool answer = true;
    int last = 0;
    bool wentBack = false;
    std::atomic<bool> *cancel = nullptr;
    int cancelAfter = 0;
    int started = 0;
};

class SyncQuestionTest : public SyncTest
{
protected:
    // count titles on the PC, as entries of the folder Viele.
    std::vector<PlaylistEntry> titles(int first, int count)
    {
        std::vector<PlaylistEntry> entries;
        for (int i = first; i < first + count; ++i) {
            const std::string name = "t" + std::to_string(i) + ".mp3";
            TempWorld::writeFile(w.pc / "Viele" / name, "titel " + std::to_string(i));
            entries.push_back({i, "C:\\Viele\\" + name, false});
        }
        return entries;
    }

    SyncReport update(const std::vector<PlaylistEntry> &entries, SyncProgress &progress,
                      const std::atomic<bool> *cancel = nullptr)
    {
        SyncOptions options;
        options.progress = &progress;
        options.cancel = cancel;
        options.playlistFile = true;
        return UpdatePlayer(entries, "E:", "Musik\\", options, "Liste");
    }
};

TEST_F(SyncQuestionTest, TwentyTitlesToDeleteAreAskedFirst)
{
    AskingProgress quiet;
    ASSERT_TRUE(syncSucceeded(update(titles(0, 25), quiet)));
    // 19 leave: no question.
    ASSERT_TRUE(syncSucceeded(update(titles(19, 6), quiet)));
    EXPECT_TRUE(quiet.asked.empty());
    ASSERT_TRUE(syncSucceeded(update(titles(0, 25), quiet)));

    // 20 leave and 3 come: asked with those numbers; "Nein" changes nothing.
    const std::vector<PlaylistEntry> switched = titles(20, 8);
    AskingProgress no;
    no.answer = false;
    const std::string before = w.snapshot();
    const SyncReport refused = update(switched, no);
    EXPECT_EQ(no.asked, (std::vector<std::string>{"20 deletes, 3 copies"}));
    EXPECT_TRUE(refused.cancelled);
    EXPECT_EQ(refused.copiedCount + refused.deletedCount, 0);
    EXPECT_EQ(w.snapshot(), before);

    AskingProgress yes;
    const SyncReport done = update(switched, yes);
    EXPECT_EQ(yes.asked.size(), 1u);
    EXPECT_TRUE(syncSucceeded(done));
    EXPECT_EQ(done.deletedCount, 20);
    EXPECT_EQ(done.copiedCount, 3);
    EXPECT_EQ(done.alreadyThereCount, 5);
    // The old playlist file is no title of the count.
    EXPECT_NE(syncReportText(done).find("3 kopiert, 20 gel\xC3\xB6scht, 5 schon vorhanden."), std::string::npos);
}

TEST_F(SyncQuestionTest, ACancelledRunKeepsAPlaylistFileOfWhatIsThere)
{
    std::atomic<bool> cancel{false};
    AskingProgress progress;
    progress.cancel = &cancel;
    progress.cancelAfter = 3;
    const SyncReport report = update(titles(0, 300), progress, &cancel);
    ASSERT_TRUE(report.cancelled);
    EXPECT_FALSE(progress.wentBack);
    // The list names exactly the titles that stand on the player, in order.
    std::string list = "#EXTM3U\r\n";
    int there = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string name = "t" + std::to_string(i) + ".mp3";
        if (fs::exists(w.player / "Musik" / name)) {
            list += name + "\r\n";
            ++there;
        }
    }
    EXPECT_EQ(there, report.copiedCount);
    EXPECT_GE(there, 3);
    EXPECT_LT(there, 300);
    EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Liste.m3u"), list);
    // The next run completes from there.
    AskingProgress again;
    const SyncReport rest = update(titles(0, 300), again);
    EXPECT_TRUE(syncSucceeded(rest));
    EXPECT_EQ(rest.copiedCount, 300 - there);
}

// A cancel leaves the player as a full player does: the index lists exactly
// the files of the tool's that stand there (the titles placed, those there
// before, and the old titles the run did not get to delete), and the
// playlist file exactly the titles there, in playlist order.
TEST_F(SyncQuestionTest, ACancelledRunLeavesAnIndexOfExactlyWhatIsThere)
{
    struct Case
    {
        const char *name;
        int before; // titles 0 to before - 1 synced first
        int first;  // the playlist of the cancelled run: titles first to first + 299
    };
    for (const Case &c : {Case{"a first run", 0, 0}, Case{"more titles", 30, 0}, Case{"a switch", 30, 20}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(w.player);
        fs::create_directories(w.player / "Musik");
        AskingProgress quiet;
        if (c.before > 0)
            ASSERT_TRUE(syncSucceeded(update(titles(0, c.before), quiet)));
        std::atomic<bool> cancel{false};
        AskingProgress progress;
        progress.cancel = &cancel;
        progress.cancelAfter = 3;
        const std::vector<PlaylistEntry> playlist = titles(c.first, 300);
        const SyncReport report = update(playlist, progress, &cancel);
        ASSERT_TRUE(report.cancelled);

        std::multiset<std::string> files;
        for (const auto &file : fs::directory_iterator(w.player / "Musik"))
            files.insert(file.path().filename().string());
        const std::string index = TempWorld::readFile(w.player / ".index.dat");
        std::multiset<std::string> listed;
        for (std::size_t at = 0; at < index.size();) {
            const std::size_t end = index.find("\r\n", at);
            ASSERT_NE(end, std::string::npos);
            listed.insert(index.substr(at, end - at));
            at = end + 2;
        }
        EXPECT_EQ(listed, files);
        std::string list = "#EXTM3U\r\n";
        int there = 0;
        for (const PlaylistEntry &entry : playlist) {
            const std::string name = ExtractName(entry.path);
            if (fs::exists(w.player / "Musik" / name)) {
                list += name + "\r\n";
                ++there;
            }
        }
        EXPECT_EQ(there, report.copiedCount + report.alreadyThereCount);
        EXPECT_LT(there, 300);
        EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / "Liste.m3u"), list);

        // The next run completes, and takes the old titles away.
        AskingProgress again;
        const SyncReport rest = update(playlist, again);
        EXPECT_TRUE(syncSucceeded(rest)) << syncReportText(rest);
        EXPECT_EQ(rest.copiedCount + rest.alreadyThereCount, 300);
        EXPECT_EQ(rest.deletedCount, c.first);
    }
}

} // namespace
