// Copies made durable in batches: outcomes told in the order of the copies,
// names taken only when a batch is placed, nothing left behind by a failed
// copy or a dropped batch.
#include "engine/copybatches.h"

#include "winapi/errorcodes.h"
#include "winapi/files.h"
#include "winapi/textfile.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using engine::CopyBatches;
using Outcomes = std::vector<std::pair<std::size_t, bool>>;

class CopyBatchesTest : public testing::Test
{
protected:
    TempWorld world;
    fs::path sources = world.mapDrive('C');
    fs::path player = world.mapDrive('E');
    TextFile index;
    Outcomes outcomes;
    std::vector<int> errors;

    void SetUp() override
    {
        fs::create_directories(player / "Musik");
        index.create("E:\\.index.dat");
        for (int i = 0; i < 7; ++i)
            TempWorld::writeFile(sources / ("t" + std::to_string(i) + ".mp3"), "titel " + std::to_string(i));
    }

    std::atomic<bool> cancel{false};

    // Outcomes and the code of a failure, as the run is told them.
    CopyBatches batches(std::size_t files, std::chrono::milliseconds time = CopyBatches::kBatchTime)
    {
        return CopyBatches(
            "E:\\Musik", &cancel,
            [this](std::size_t tag, bool placed, DWORD error) {
                outcomes.emplace_back(tag, placed);
                errors.push_back(static_cast<int>(error));
            },
            files, CopyBatches::kBatchBytes, time);
    }

    void add(CopyBatches &copies, std::size_t tag, const std::string &name)
    {
        index.writeLine(name);
        EXPECT_TRUE(copies.add(tag, "C:\\" + name, "E:\\Musik\\" + name, 8));
    }

    std::vector<std::string> temporaries() const
    {
        std::vector<std::string> found;
        for (const auto &e : fs::directory_iterator(player / "Musik")) {
            if (isCopyTemporaryName(e.path().filename().string()))
                found.push_back(e.path().filename().string());
        }
        return found;
    }
};

TEST_F(CopyBatchesTest, OutcomesInOrderAndNamesOnlyWhenPlaced)
{
    const Outcomes all{{0, true}, {1, false}, {2, true}, {3, true}, {4, false}, {5, true}};
    // Whenever outcomes are told, they are the first ones in the order added,
    // every copy is either told or outstanding, and a copy told as placed
    // stands under its name.
    auto toldSoFar = [&](const CopyBatches &copies, std::size_t added) {
        ASSERT_LE(outcomes.size(), added);
        EXPECT_TRUE(std::equal(outcomes.begin(), outcomes.end(), all.begin()));
        EXPECT_EQ(copies.outstanding() + outcomes.size(), added);
        for (const auto &[tag, placed] : outcomes) {
            if (placed) {
                EXPECT_TRUE(fs::exists(player / "Musik" / ("t" + std::to_string(tag) + ".mp3"))) << tag;
            }
        }
    };
    CopyBatches copies = batches(2);
    add(copies, 0, "t0.mp3");
    EXPECT_FALSE(fs::exists(player / "Musik" / "t0.mp3")) << "a name before its batch was flushed";
    add(copies, 1, "fehlt.mp3"); // no source; the first batch's flush starts
    add(copies, 2, "t2.mp3");
    toldSoFar(copies, 3);
    add(copies, 3, "t3.mp3");
    toldSoFar(copies, 4);
    // Someone else's file turns up under a name while its copy waits.
    TempWorld::writeFile(player / "Musik" / "t4.mp3", "fremd");
    add(copies, 4, "t4.mp3");
    add(copies, 5, "t5.mp3"); // the third batch: the first has its names and is told by now
    toldSoFar(copies, 6);
    ASSERT_GE(outcomes.size(), 2u);
    EXPECT_EQ(TempWorld::readFile(player / "Musik" / "t0.mp3"), "titel 0");
    copies.finish();
    EXPECT_EQ(outcomes, all);
    EXPECT_EQ(errors, (std::vector<int>{0, wincode::FileNotFound, 0, 0, wincode::FileExists, 0}));
    EXPECT_EQ(TempWorld::readFile(player / "Musik" / "t4.mp3"), "fremd");
    EXPECT_EQ(TempWorld::readFile(player / "Musik" / "t3.mp3"), "titel 3");
    EXPECT_FALSE(fs::exists(player / "Musik" / "fehlt.mp3"));
    EXPECT_EQ(copies.outstanding(), 0u);
    EXPECT_TRUE(temporaries().empty());
    // The index lines went to the file before any name was taken.
    index.close();
    EXPECT_EQ(TempWorld::readFile(player / ".index.dat"),
              "t0.mp3\r\nfehlt.mp3\r\nt2.mp3\r\nt3.mp3\r\nt4.mp3\r\nt5.mp3\r\n");
}

// A batch ends when its time is up, however few its copies, and they take
// their names as soon as its flush is through: a long run shows on the player
// while it goes, not only at its end.
TEST_F(CopyBatchesTest, ABatchEndsWhenItsTimeIsUpAndIsPlacedOnceFlushed)
{
    CopyBatches copies = batches(128, std::chrono::milliseconds(0));
    add(copies, 0, "t0.mp3");
    std::size_t tag = 1;
    for (int tries = 0; outcomes.empty() && tries < 200; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        add(copies, tag, "t" + std::to_string(tag % 7) + "-" + std::to_string(tag) + ".mp3");
        ++tag;
    }
    ASSERT_FALSE(outcomes.empty()) << "no copy placed before the end";
    EXPECT_EQ(outcomes[0], (std::pair<std::size_t, bool>{0, true}));
    EXPECT_TRUE(fs::exists(player / "Musik" / "t0.mp3"));
    copies.finish();
    EXPECT_EQ(outcomes.size(), tag);
}

TEST_F(CopyBatchesTest, DroppedCopiesLeaveNothing)
{
    struct Case
    {
        const char *name;
        bool byDestructor;
    };
    for (const Case &c : {Case{"Drop", false}, Case{"Destructor", true}}) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        {
            // The sealed batch while its flush may still run, and the batch
            // being filled (another add could place the sealed one first).
            CopyBatches copies = batches(2);
            add(copies, 0, "t5.mp3");
            add(copies, 1, "t6.mp3"); // sealed: its flush runs
            EXPECT_EQ(temporaries().size(), 2u);
            CopyBatches filling = batches(4);
            add(filling, 2, "t1.mp3");
            EXPECT_EQ(temporaries().size(), 3u);
            if (!c.byDestructor) {
                filling.drop();
                EXPECT_EQ(filling.outstanding(), 0u);
            }
            if (!c.byDestructor) {
                copies.drop();
                EXPECT_EQ(copies.outstanding(), 0u);
                copies.finish(); // nothing left to place
            }
        }
        EXPECT_TRUE(outcomes.empty());
        EXPECT_TRUE(temporaries().empty());
        for (const char *name : {"t5.mp3", "t6.mp3", "t1.mp3"})
            EXPECT_FALSE(fs::exists(player / "Musik" / name)) << name;
    }
}

// A copy stopped by the cancel flag is not kept and not told; the run then
// drops the rest.
TEST_F(CopyBatchesTest, CancelledCopyIsNotKept)
{
    CopyBatches copies = batches(4);
    add(copies, 0, "t0.mp3");
    cancel = true;
    index.writeLine("t1.mp3");
    EXPECT_FALSE(copies.add(1, "C:\\t1.mp3", "E:\\Musik\\t1.mp3", 8));
    EXPECT_EQ(copies.outstanding(), 1u);
    copies.drop();
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(temporaries().empty());
    EXPECT_FALSE(fs::exists(player / "Musik" / "t0.mp3"));
    EXPECT_FALSE(fs::exists(player / "Musik" / "t1.mp3"));
}

} // namespace
