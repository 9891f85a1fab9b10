/*
 * Checks TextFile against real files: how bytes turn into lines on reading, which bytes are on
 * disk after writing, and which code an EInOutError carries when something fails. Files are laid
 * out and inspected through the host folder behind drive E, while TextFile gets the drive path.
 * readAll takes a whole file through openRead, eof and readLine, and codeOf turns a thrown error
 * into a number to compare. Written lines are buffered, so the tests look for them on disk after a
 * close, a flush, a reopening or the end of the object's life.
 */
#include "winapi/errors.h"
#include "winapi/textfile.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> readAll(const std::string &windowsPath)
{
    TextFile file;
    file.openRead(windowsPath);
    std::vector<std::string> lines;
    // eof is asked before each read: an empty file must give no lines at all, and past the end
    // readLine would go on returning empty strings.
    while (!file.eof())
        lines.emplace_back(file.readLine());
    file.close();
    return lines;
}

// Returns the code of the EInOutError that action throws, or 0 if it throws nothing. An exception
// of another type passes through and fails the test.
int codeOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EInOutError &e) {
        return e.code();
    }
    return 0;
}

class TextFileTest : public testing::Test
{
protected:
    // Comes before drive because that member's initialiser uses it.
    TempWorld world;
    fs::path drive = world.mapDrive('E');
};

TEST_F(TextFileTest, CrLfAndLfGiveTheSameLines)
{
    TempWorld::writeFile(drive / "crlf.txt", "eins\r\nzwei\r\n\r\ndrei\r\n");
    TempWorld::writeFile(drive / "lf.txt", "eins\nzwei\n\ndrei\n");
    std::vector<std::string> expected{"eins", "zwei", "", "drei"};
    EXPECT_EQ(readAll("E:\\crlf.txt"), expected);
    EXPECT_EQ(readAll("E:\\lf.txt"), expected);
}

TEST_F(TextFileTest, LoneCrIsDroppedAndLineGoesOn)
{
    // The CR inside "a\rb" vanishes and the line goes on as "ab". Of the two CRs before the LF
    // after c neither stays, and the one after d at the end of the file is dropped without opening
    // a further line.
    TempWorld::writeFile(drive / "cr.txt", "a\rb\r\nc\r\r\nd\r");
    EXPECT_EQ(readAll("E:\\cr.txt"), (std::vector<std::string>{"ab", "c", "d"}));
}

TEST_F(TextFileTest, LastLineWithoutLineEndIsRead)
{
    TempWorld::writeFile(drive / "t.txt", "erste\r\nletzte");
    TextFile file;
    file.openRead("E:\\t.txt");
    EXPECT_FALSE(file.eof());
    EXPECT_EQ(file.readLine(), "erste");
    EXPECT_FALSE(file.eof());
    EXPECT_EQ(file.readLine(), "letzte");
    EXPECT_TRUE(file.eof());
    // Past the end: empty lines, and still at the end.
    EXPECT_EQ(file.readLine(), "");
    EXPECT_TRUE(file.eof());
}

TEST_F(TextFileTest, EofOnEmptyFileAndAfterFinalLineEnd)
{
    TempWorld::writeFile(drive / "empty.txt", "");
    TempWorld::writeFile(drive / "one.txt", "x\r\n");
    TextFile empty;
    empty.openRead("E:\\empty.txt");
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.readLine(), "");
    TextFile one;
    one.openRead("E:\\one.txt");
    EXPECT_FALSE(one.eof());
    EXPECT_EQ(one.readLine(), "x");
    EXPECT_TRUE(one.eof()); // a final line end opens no further line
}

TEST_F(TextFileTest, LongLinesAcrossBufferBlocks)
{
    // Lines of several MB cross the 1 MiB read blocks, also with a CR LF split
    // over a block boundary and a lone CR far inside.
    std::string big(3 * 1024 * 1024 + 17, 'x');
    std::string withCr(1024 * 1024 - 1, 'y'); // its CR is the last byte of the first block
    // The 1048575 y fill offsets 0 to 1048574, the CR sits at 1048575 and its LF opens the next
    // block. A reader that judged the CR by the first block alone could not tell it from a lone
    // one.
    std::string content = withCr + "\r\n" + big + "\n" + "kurz\r\n" + big.substr(0, 2000000) + "\r" + "z";
    TempWorld::writeFile(drive / "big.txt", content);
    std::vector<std::string> lines = readAll("E:\\big.txt");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], withCr);
    EXPECT_EQ(lines[1], big);
    EXPECT_EQ(lines[2], "kurz");
    EXPECT_EQ(lines[3], big.substr(0, 2000000) + "z");
}

TEST_F(TextFileTest, ManyShortLinesAcrossBlocks)
{
    std::string content;
    std::vector<std::string> expected;
    for (int i = 0; i < 200000; ++i) {
        expected.push_back("Zeile " + std::to_string(i));
        // Every third line ends in LF alone. The text comes to about 2.6 million bytes, so block
        // boundaries fall inside it wherever they happen to meet a line.
        content += expected.back() + (i % 3 == 0 ? "\n" : "\r\n");
    }
    TempWorld::writeFile(drive / "many.txt", content);
    EXPECT_EQ(readAll("E:\\many.txt"), expected);
}

TEST_F(TextFileTest, WrittenLinesEndWithCrLf)
{
    TextFile file;
    file.create("E:\\out.txt");
    file.writeLine("eins");
    // write adds no line end, so the empty writeLine after it just finishes this line: together
    // they give roh and one CR LF, not an empty line of their own.
    file.write("roh");
    file.writeLine("");
    file.writeLine("gr\xFC\xDF");
    file.close();
    EXPECT_EQ(TempWorld::readFile(drive / "out.txt"), "eins\r\nroh\r\ngr\xFC\xDF\r\n");
    EXPECT_FALSE(file.isOpen());
    file.close(); // closing a closed file does nothing
}

TEST_F(TextFileTest, CreateEmptiesAnExistingFile)
{
    TempWorld::writeFile(drive / "out.txt", "alter Inhalt\r\n");
    TextFile file;
    file.create("E:\\out.txt");
    file.writeLine("neu");
    file.close();
    EXPECT_EQ(TempWorld::readFile(drive / "out.txt"), "neu\r\n");
}

TEST_F(TextFileTest, LargeWritesArriveWhole)
{
    // Five rounds of 300000 + 2 + 2 bytes make 1500020 in all. Long and short pieces alternate,
    // and their order has to survive the buffering.
    std::string chunk(300000, 'q');
    TextFile file;
    file.create("E:\\out.txt");
    for (int i = 0; i < 5; ++i) {
        file.writeLine(chunk);
        file.write("ab");
    }
    file.close();
    std::string expected;
    for (int i = 0; i < 5; ++i)
        expected += chunk + "\r\nab";
    EXPECT_EQ(TempWorld::readFile(drive / "out.txt"), expected);
}

TEST_F(TextFileTest, AppendAddsAtEndAndTellsMissingLineEnd)
{
    TempWorld::writeFile(drive / "with.txt", "a\r\n");
    TempWorld::writeFile(drive / "without.txt", "a");
    TempWorld::writeFile(drive / "lfonly.txt", "a\n");
    TempWorld::writeFile(drive / "empty.txt", "");

    struct Case
    {
        const char *name;
        bool endsWithout;
        std::string after;
    };
    // openAppend reports a missing line end but does not add one: without.txt holds "a", so the
    // "b" joins it to "ab". A caller who wants a new line has to end the old one first. A lone LF
    // counts as a line end, and an empty file as lacking none.
    for (const Case &c : {Case{"with.txt", false, "a\r\nb\r\n"}, Case{"without.txt", true, "ab\r\n"},
                          Case{"lfonly.txt", false, "a\nb\r\n"}, Case{"empty.txt", false, "b\r\n"}}) {
        TextFile file;
        file.openAppend(std::string("E:\\") + c.name);
        EXPECT_EQ(file.endsWithoutLineEnd(), c.endsWithout) << c.name;
        file.writeLine("b");
        file.close();
        EXPECT_EQ(TempWorld::readFile(drive / c.name), c.after) << c.name;
    }
}

TEST_F(TextFileTest, DestructorLeavesWrittenLinesOnDisk)
{
    {
        TextFile file;
        file.create("E:\\out.txt");
        file.writeLine("geschrieben");
    }
    EXPECT_EQ(TempWorld::readFile(drive / "out.txt"), "geschrieben\r\n");
}

TEST_F(TextFileTest, FlushHandsLinesOverBeforeClose)
{
    TextFile file;
    file.create("E:\\out.txt");
    file.writeLine("eins");
    // The file has existed since create, but the line is still in the buffer; this check would
    // fail if writeLine wrote through at once.
    EXPECT_EQ(TempWorld::readFile(drive / "out.txt"), "");
    file.flush();
    EXPECT_EQ(TempWorld::readFile(drive / "out.txt"), "eins\r\n");
    file.writeLine("zwei");
    file.close();
    EXPECT_EQ(TempWorld::readFile(drive / "out.txt"), "eins\r\nzwei\r\n");

    TextFile reading;
    reading.openRead("E:\\out.txt");
    EXPECT_EQ(codeOf([&] { reading.flush(); }), 105);
    EXPECT_EQ(codeOf([&] { file.flush(); }), 103);
}

TEST_F(TextFileTest, OpenErrorsCarryWindowsCodes)
{
    fs::create_directories(drive / "ordner");
    struct Case
    {
        const char *name;
        std::function<void(TextFile &)> open;
        int code;
    };
    // 2 is a missing file in a folder that exists, 3 a path that cannot be followed (missing
    // folder, unmapped drive, empty name), and 5 a folder where a file is wanted. create has no
    // row with 2, since a missing file is what it makes.
    const std::vector<Case> cases{
        {"missing file", [](TextFile &f) { f.openRead("E:\\fehlt.txt"); }, 2},
        {"missing file, append", [](TextFile &f) { f.openAppend("E:\\fehlt.txt"); }, 2},
        {"missing folder", [](TextFile &f) { f.openRead("E:\\kein\\x.txt"); }, 3},
        {"missing folder, create", [](TextFile &f) { f.create("E:\\kein\\x.txt"); }, 3},
        {"missing folder, append", [](TextFile &f) { f.openAppend("E:\\kein\\x.txt"); }, 3},
        {"unmapped drive", [](TextFile &f) { f.openRead("Q:\\x.txt"); }, 3},
        {"unmapped drive, create", [](TextFile &f) { f.create("Q:\\x.txt"); }, 3},
        {"empty path", [](TextFile &f) { f.openRead(""); }, 3},
        {"empty path, create", [](TextFile &f) { f.create(""); }, 3},
        {"folder", [](TextFile &f) { f.openRead("E:\\ordner"); }, 5},
        {"folder, create", [](TextFile &f) { f.create("E:\\ordner"); }, 5},
    };
    for (const Case &c : cases) {
        TextFile file;
        EXPECT_EQ(codeOf([&] { c.open(file); }), c.code) << c.name;
        EXPECT_FALSE(file.isOpen()) << c.name;
    }
    EXPECT_FALSE(fs::exists(drive / "kein"));
}

#ifndef _WIN32 // Linux only: permission bits, and a full disk through a link to /dev/full
TEST_F(TextFileTest, PermissionDeniedIsCode5)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root";
    TempWorld::writeFile(drive / "gesperrt.txt", "x");
    fs::permissions(drive / "gesperrt.txt", fs::perms::none);
    TextFile file;
    EXPECT_EQ(codeOf([&] { file.openRead("E:\\gesperrt.txt"); }), 5);
    EXPECT_EQ(codeOf([&] { file.create("E:\\gesperrt.txt"); }), 5);
}
#endif

TEST_F(TextFileTest, MisuseCodes)
{
    TempWorld::writeFile(drive / "in.txt", "x\r\n");
    // 103 is for a file that is not open, 104 for reading from one opened for writing, 105 for
    // writing to one opened for reading. Asking for eof counts as reading.
    TextFile closed;
    EXPECT_EQ(codeOf([&] { closed.readLine(); }), 103);
    EXPECT_EQ(codeOf([&] { closed.eof(); }), 103);
    EXPECT_EQ(codeOf([&] { closed.writeLine("x"); }), 103);

    TextFile reading;
    reading.openRead("E:\\in.txt");
    EXPECT_EQ(codeOf([&] { reading.writeLine("x"); }), 105);
    EXPECT_EQ(codeOf([&] { reading.write("x"); }), 105);

    TextFile writing;
    writing.create("E:\\out.txt");
    EXPECT_EQ(codeOf([&] { writing.readLine(); }), 104);
    EXPECT_EQ(codeOf([&] { writing.eof(); }), 104);

    EXPECT_EQ(EInOutError(104).message(), "E/A-Fehler 104");
}

#ifndef _WIN32 // Linux only: permission bits, and a full disk through a link to /dev/full
TEST_F(TextFileTest, DiskFullOnWriteIsCode101)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // A drive whose "full" file is the device that is always full.
    fs::create_directory_symlink("/dev", world.windowsDir() / "drives" / "z:");
    TextFile file;
    // Opening and writeLine succeed, because the line goes into the buffer; the device refuses it
    // when close hands it over. Even then the file must end up closed, as isOpen shows.
    file.create("Z:\\full");
    file.writeLine("x");
    EXPECT_EQ(codeOf([&] { file.close(); }), 101);
    EXPECT_FALSE(file.isOpen());

    // The destructor swallows the same failure.
    {
        TextFile other;
        other.create("Z:\\full");
        other.writeLine("y");
    }
    SUCCEED();
}
#endif

TEST_F(TextFileTest, ReopeningClosesThePreviousFile)
{
    TempWorld::writeFile(drive / "a.txt", "A\r\n");
    TextFile file;
    file.create("E:\\b.txt");
    file.writeLine("B");
    file.openRead("E:\\a.txt"); // the written line reaches the disk first
    EXPECT_EQ(file.readLine(), "A");
    EXPECT_EQ(TempWorld::readFile(drive / "b.txt"), "B\r\n");
}

} // namespace
