// The whole lines of a read block that a search may look through at once:
// pendingLines must give exactly the bytes whose lines readLine would give, and
// nothing where a line's text is not its bytes.
#include "winapi/textfile.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = TextFile::kSmallestReadBlockBytes; // the block of every fixture file here

class TextFileBlocksTest : public testing::Test
{
protected:
    TempWorld world;
    fs::path drive = world.mapDrive('E');
};

// Reads a file by taking whole pending lines where there are any (split at
// their LFs, less the CR of a CR LF) and readLine elsewhere: the lines must be
// those readLine alone gives.
std::vector<std::string> readMixed(const std::string &windowsPath, int &pendingUsed)
{
    TextFile file;
    file.openRead(windowsPath);
    std::vector<std::string> lines;
    pendingUsed = 0;
    while (!file.eof()) {
        const std::string_view pending = file.pendingLines();
        if (pending.empty()) {
            lines.emplace_back(file.readLine());
            continue;
        }
        EXPECT_EQ(pending.back(), '\n');
        ++pendingUsed;
        std::size_t start = 0;
        while (start < pending.size()) {
            const std::size_t lf = pending.find('\n', start);
            std::string line(pending.substr(start, lf - start));
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            EXPECT_EQ(line.find('\r'), std::string::npos) << "a lone CR reached the pending lines";
            lines.push_back(line);
            start = lf + 1;
        }
        file.skipPending(pending.size());
    }
    return lines;
}

std::vector<std::string> readByLine(const std::string &windowsPath)
{
    TextFile file;
    file.openRead(windowsPath);
    std::vector<std::string> lines;
    while (!file.eof())
        lines.emplace_back(file.readLine());
    return lines;
}

TEST_F(TextFileBlocksTest, PendingLinesGiveWhatReadLineGives)
{
    struct Case
    {
        const char *name;
        std::string text;
        bool pendingExpected; // some block is searchable at once
    };
    // A whole line that leaves two bytes of the first block.
    const std::string filler = std::string(kBlock - 3, 'x') + "\n";
    const std::vector<Case> cases = {
        {"LfOnly", "eins\nzwei\n\ndrei\n", true},
        {"CrLf", "eins\r\nzwei\r\n\r\ndrei\r\n", true},
        {"LastLineWithoutLf", "eins\nzwei", true},
        {"OneLineWithoutLf", "nur", false},
        {"LoneCrInBlock", "eins\nzw\rei\ndrei\n", false},
        // The whole line before the CR is pending; the line of the CR comes
        // through readLine.
        {"CrAtEndOfFile", "eins\nzwei\r", true},
        {"OnlyLineEndsInCr", "zwei\r", false},
        // The CR of a CR LF is the last byte of the first block: the lines
        // before it are pending, its line ends without its CR.
        {"CrLfSplitOverBlocks", filler + "a\r\nb\nc\n", true},
        // A lone CR as the last byte of the first block.
        {"LoneCrAtBlockEnd", filler + "a\rb\nc\n", true},
        // A line that straddles the blocks comes through readLine whole.
        {"LineOverBlockEnd", std::string(kBlock - 2, 'y') + "\n" + std::string(10, 'z') + "\nende\n", true},
        {"LongerThanBlock", "kurz\n" + std::string(kBlock + 100, 'q') + "\nnach\n", true},
    };
    for (const Case &c : cases) {
        TempWorld::writeFile(drive / "f.txt", c.text);
        int pendingUsed = 0;
        EXPECT_EQ(readMixed("E:\\f.txt", pendingUsed), readByLine("E:\\f.txt")) << c.name;
        EXPECT_EQ(pendingUsed > 0, c.pendingExpected) << c.name;
    }
}

TEST_F(TextFileBlocksTest, PendingLinesStopBeforeThePartOfALine)
{
    TempWorld::writeFile(drive / "f.txt", "eins\nzwei\ndr");
    TextFile file;
    file.openRead("E:\\f.txt");
    EXPECT_EQ(file.readLine(), "eins");
    EXPECT_EQ(file.pendingLines(), "zwei\n");
    file.skipPending(5);
    EXPECT_EQ(file.pendingLines(), "");
    EXPECT_EQ(file.readLine(), "dr");
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(file.pendingLines(), "");
}

// A block that ends between the CR and the LF of a line: its whole lines
// before that line are pending all the same.
TEST_F(TextFileBlocksTest, CrLfSplitByTheBlockEndLeavesTheLinesBeforePending)
{
    const std::string filler = std::string(kBlock - 4, 'x') + "\r\n";
    TempWorld::writeFile(drive / "f.txt", filler + "a\r\nb\r\n");
    TextFile file;
    file.openRead("E:\\f.txt");
    EXPECT_EQ(file.pendingLines(), filler);
    file.skipPending(filler.size());
    EXPECT_EQ(file.pendingLines(), "");
    EXPECT_EQ(file.readLine(), "a");
    EXPECT_EQ(file.pendingLines(), "b\r\n");
}

TEST(TextFileReadBlock, GrowsWithTheFile)
{
    constexpr std::size_t kSmallest = TextFile::kSmallestReadBlockBytes;
    struct Case
    {
        const char *name;
        std::uint64_t fileBytes;
        std::size_t block;
    };
    for (const Case &c : {
             Case{"Empty", 0, kSmallest},
             Case{"AtTheSmallestLimit", kSmallest * 256, kSmallest},
             Case{"JustAbove", kSmallest * 256 + 1, std::min(kSmallest * 2, TextFile::kReadBlockBytes)},
             Case{"Huge", std::uint64_t(1) << 40, TextFile::kReadBlockBytes},
         }) {
        EXPECT_EQ(TextFile::readBlockFor(c.fileBytes), c.block) << c.name;
    }
}

// A file read in blocks larger than the smallest gives the same lines both ways.
TEST_F(TextFileBlocksTest, LargerFileInLargerBlocks)
{
    std::string text;
    for (int i = 0; text.size() <= TextFile::kSmallestReadBlockBytes * 256 + 4096; ++i)
        text += std::string(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26))
                + (i % 3 ? "\r\n" : "\n");
    ASSERT_GT(TextFile::readBlockFor(text.size()), TextFile::kSmallestReadBlockBytes);
    TempWorld::writeFile(drive / "f.txt", text);
    int pendingUsed = 0;
    EXPECT_EQ(readMixed("E:\\f.txt", pendingUsed), readByLine("E:\\f.txt"));
    EXPECT_GT(pendingUsed, 0);
}

// After each line, read whole or handed over among the pending lines, the
// bytes left are those of the file after that line's end.
TEST_F(TextFileBlocksTest, BytesLeftAfterEachLine)
{
    struct Case
    {
        const char *name;
        std::string text;
    };
    const std::string filler = std::string(kBlock - 3, 'x') + "\n";
    const std::vector<Case> cases = {
        {"Empty", ""},
        {"LfOnly", "eins\nzwei\n\ndrei\n"},
        {"CrLf", "eins\r\nzwei\r\n\r\ndrei\r\n"},
        {"LoneCr", "ei\rns\nzwei\n"},
        {"LastLineWithoutLineEnd", "eins\nzwei"},
        {"LineAcrossTheBlockEnd", filler + "abcdef\nnach\n"},
        {"LinesOfManyBlocks", std::string(kBlock * 3 + 5, 'y') + "\r\n" + filler + filler + "z\n"},
    };
    for (const Case &c : cases) {
        TempWorld::writeFile(drive / "f.txt", c.text);
        TextFile file;
        file.openRead("E:\\f.txt");
        EXPECT_EQ(file.bytesLeft(), c.text.size()) << c.name;
        std::size_t position = 0; // the end of the lines taken so far
        for (int step = 0; !file.eof(); ++step) {
            const std::string_view pending = file.pendingLines();
            if (step % 2 == 0 && !pending.empty()) {
                // The first of the pending lines.
                const std::size_t length = pending.find('\n') + 1;
                file.skipPending(length);
                position += length;
            } else {
                file.readLine();
                const std::size_t lf = c.text.find('\n', position);
                position = lf == std::string::npos ? c.text.size() : lf + 1;
            }
            ASSERT_EQ(file.bytesLeft(), c.text.size() - position) << c.name << " step " << step;
        }
        EXPECT_EQ(file.bytesLeft(), 0u) << c.name;
    }
}

} // namespace
