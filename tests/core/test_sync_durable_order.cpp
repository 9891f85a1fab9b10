// The order of the steps that make a sync durable, read from the system calls
// of a real run (strace): a cut of the power at any moment leaves no name on
// data that was not on the disk, and no copy under its name that the player
// index on the disk does not list.
#include "testenv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Call
{
    std::size_t start = 0; // line where the call began
    std::size_t end = 0;   // line where it returned
    std::string name;
    std::string text;                // the arguments and the result, in one piece
    std::string fdPath;              // the path of the file it writes to or flushes, when a descriptor names it
    std::vector<std::string> quoted; // its string arguments
};

// Reads a log of `strace -f -y`: one call per line, or a call split into its
// "<unfinished ...>" and "resumed" halves when threads ran at once.
std::vector<Call> readTrace(const fs::path &log)
{
    std::ifstream in(log);
    std::vector<Call> calls;
    std::map<std::string, std::size_t> unfinished; // pid -> call
    static const std::regex callLine(R"(^(\d+)\s+([a-z_0-9]+)\((.*)$)");
    static const std::regex resumedLine(R"(^(\d+)\s+<\.\.\. ([a-z_0-9]+) resumed>(.*)$)");
    std::string line;
    for (std::size_t n = 0; std::getline(in, line); ++n) {
        std::smatch m;
        if (std::regex_match(line, m, resumedLine)) {
            auto it = unfinished.find(m[1]);
            if (it == unfinished.end())
                continue;
            calls[it->second].end = n;
            calls[it->second].text += m[3];
            unfinished.erase(it);
        } else if (std::regex_match(line, m, callLine)) {
            Call call;
            call.start = call.end = n;
            call.name = m[2];
            call.text = m[3];
            const std::string marker = " <unfinished ...>";
            if (call.text.size() >= marker.size() && call.text.ends_with(marker)) {
                call.text.resize(call.text.size() - marker.size());
                unfinished[m[1]] = calls.size();
            }
            calls.push_back(call);
        }
    }
    static const std::regex descriptor(R"((\d+)<([^>]*)>)");
    for (Call &call : calls) {
        // "3</path>": a descriptor's path as strace -y shows it. The file
        // written to is the first descriptor, but the third argument of
        // copy_file_range (the second descriptor).
        std::vector<std::string> paths;
        for (auto it = std::sregex_iterator(call.text.begin(), call.text.end(), descriptor);
             it != std::sregex_iterator(); ++it)
            paths.push_back((*it)[2]);
        const std::size_t which = call.name == "copy_file_range" ? 1 : 0;
        if (paths.size() > which)
            call.fdPath = paths[which];
        for (std::size_t q = call.text.find('"'); q != std::string::npos;) {
            const std::size_t e = call.text.find('"', q + 1);
            if (e == std::string::npos)
                break;
            call.quoted.push_back(call.text.substr(q + 1, e - q - 1));
            q = call.text.find('"', e + 1);
        }
    }
    return calls;
}

bool succeeded(const Call &call)
{
    return call.text.find(" = 0") != std::string::npos;
}

bool isRename(const Call &call)
{
    return call.name == "rename" || call.name == "renameat" || call.name == "renameat2";
}

std::string baseName(const std::string &path)
{
    return fs::path(path).filename().string();
}

bool isWriteTo(const Call &call, const std::string &name)
{
    return (call.name == "write" || call.name == "pwrite64" || call.name == "copy_file_range"
            || call.name == "sendfile")
           && baseName(call.fdPath) == name;
}

bool isFileSystemFlush(const Call &call)
{
    return call.name == "syncfs" || call.name == "sync";
}

// A flush that began after line `after` and was over before line `before`,
// of the file named (fdatasync or fsync on it) or of its whole file system.
bool flushedBetween(const std::vector<Call> &calls, const std::string &name, std::size_t after, std::size_t before)
{
    for (const Call &c : calls) {
        if (c.start <= after || c.end >= before || !succeeded(c))
            continue;
        if (isFileSystemFlush(c) || ((c.name == "fdatasync" || c.name == "fsync") && baseName(c.fdPath) == name))
            return true;
    }
    return false;
}

std::size_t lastLineOf(const std::vector<Call> &calls, std::size_t before,
                       const std::function<bool(const Call &)> &matches)
{
    std::size_t last = 0;
    for (const Call &c : calls) {
        if (c.end < before && matches(c))
            last = std::max(last, c.end);
    }
    return last;
}

class DurableOrderTest : public testing::Test
{
protected:
    TempWorld world;
    fs::path sources = world.mapDrive('C');
    fs::path player = world.mapDrive('E');

    std::vector<Call> traceSync(const std::vector<std::string> &sourcePaths)
    {
        const fs::path list = world.root() / "sources.txt";
        {
            std::ofstream out(list, std::ios::binary);
            for (const std::string &path : sourcePaths)
                out << path << "\n";
        }
        const fs::path log = world.root() / "trace.log";
        const std::string logPath = log.string(), listPath = list.string();
        std::vector<const char *> args = {MELODROP_STRACE,
                                          "-f",
                                          "-qq",
                                          "-y",
                                          "-s",
                                          "65536",
                                          "-e",
                                          "trace=openat,close,write,pwrite64,copy_file_range,sendfile,fdatasync,fsync,"
                                          "syncfs,sync,rename,renameat,renameat2",
                                          "-o",
                                          logPath.c_str(),
                                          MELODROP_SYNC_ONCE,
                                          listPath.c_str(),
                                          "E:",
                                          "Musik\\",
                                          nullptr};
        const pid_t pid = fork();
        if (pid == 0) {
            // The leak check of a sanitized build does not work under ptrace.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            execv(args[0], const_cast<char *const *>(args.data()));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        return readTrace(log);
    }
};

TEST_F(DurableOrderTest, EveryNameComesAfterItsDataAndTheIndex)
{
    ASSERT_TRUE(fs::exists(MELODROP_STRACE)) << "strace is missing (scripts/setup.sh installs it)";
    // Enough titles for several rounds of copies; one already there, one old
    // title that leaves.
    constexpr int kTitles = 300;
    std::vector<std::string> paths;
    for (int i = 1; i <= kTitles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Titel %03d.mp3", i);
        TempWorld::writeFile(sources / "Quellen" / name, std::string(100 + i, static_cast<char>('a' + i % 26)));
        paths.push_back(std::string("C:\\Quellen\\") + name);
    }
    // Of its source's size (101 bytes): the title's file.
    const std::string alreadyThere = "schon da" + std::string(93, '.');
    TempWorld::writeFile(player / "Musik" / "Titel 001.mp3", alreadyThere);
    TempWorld::writeFile(player / "Musik" / "Alt.mp3", "alt");
    TempWorld::writeFile(player / ".index.dat", "Titel 001.mp3\r\nAlt.mp3\r\n");

    const std::vector<Call> calls = traceSync(paths);
    ASSERT_FALSE(calls.empty());
    const std::string playerFolder = fs::canonical(player).string();

    int copiesNamed = 0;
    for (const Call &rename : calls) {
        if (!isRename(rename) || rename.quoted.size() != 2 || !succeeded(rename))
            continue;
        const std::string from = baseName(rename.quoted[0]);
        const std::string to = baseName(rename.quoted[1]);
        if (from.rfind(".melodrop-copy-", 0) != 0)
            continue;
        ++copiesNamed;
        SCOPED_TRACE(from + " -> " + to + " at trace line " + std::to_string(rename.start + 1));

        // The data of the temporary: flushed after its last write (by itself,
        // or with its whole file system after it was closed), before the rename.
        const std::size_t lastWrite = lastLineOf(calls, rename.start,
                                                 [&](const Call &c) { return isWriteTo(c, from); });
        const std::size_t closed = lastLineOf(
            calls, rename.start, [&](const Call &c) { return c.name == "close" && baseName(c.fdPath) == from; });
        ASSERT_GT(lastWrite, 0u);
        bool dataFlushed = false;
        for (const Call &c : calls) {
            if (c.end >= rename.start || !succeeded(c))
                continue;
            if ((c.name == "fdatasync" || c.name == "fsync") && baseName(c.fdPath) == from && c.start > lastWrite)
                dataFlushed = true;
            if (isFileSystemFlush(c) && closed > 0 && c.start > closed)
                dataFlushed = true;
        }
        EXPECT_TRUE(dataFlushed) << "the copy takes its name before its data is on the disk";

        // The player index names the title before it takes its name: an
        // index that names it was on the disk before it replaced the old one,
        // and that replace came before this rename.
        bool listed = false;
        for (const Call &indexRename : calls) {
            if (listed || indexRename.end >= rename.start || !isRename(indexRename) || indexRename.quoted.size() != 2
                || baseName(indexRename.quoted[0]) != ".index.tmp" || !succeeded(indexRename))
                continue;
            for (const Call &c : calls) {
                if (c.end >= indexRename.start || !isWriteTo(c, ".index.tmp")
                    || c.text.find(to + "\\r\\n") == std::string::npos)
                    continue;
                listed = true;
                EXPECT_TRUE(flushedBetween(calls, ".index.tmp", c.end, indexRename.start))
                    << "the index naming the copy took its place before it was on the disk";
            }
        }
        EXPECT_TRUE(listed) << "the player index does not name the copy before it takes its name";
    }
    EXPECT_EQ(copiesNamed, kTitles - 1);

    // The new index: on the disk before it replaces the old one, its folder after.
    int indexReplaced = 0;
    for (const Call &rename : calls) {
        if (!isRename(rename) || rename.quoted.size() != 2 || baseName(rename.quoted[0]) != ".index.tmp")
            continue;
        ++indexReplaced;
        ASSERT_TRUE(succeeded(rename));
        EXPECT_EQ(baseName(rename.quoted[1]), ".index.dat");
        bool written = false;
        for (const Call &c : calls) {
            if (c.end >= rename.start || !isWriteTo(c, ".index.tmp"))
                continue;
            written = true;
            EXPECT_TRUE(flushedBetween(calls, ".index.tmp", c.end, rename.start))
                << "the new index takes its name before it is on the disk";
        }
        EXPECT_TRUE(written);
        bool folderFlushed = false;
        for (const Call &c : calls) {
            if (c.start > rename.end && succeeded(c)
                && (isFileSystemFlush(c) || (c.name == "fsync" && c.fdPath == playerFolder)))
                folderFlushed = true;
        }
        EXPECT_TRUE(folderFlushed) << "the folder holding the new index name is not flushed after the rename";
    }
    // Once before the copies (the names they will take), once at the end.
    EXPECT_EQ(indexReplaced, 2);
    EXPECT_FALSE(fs::exists(player / "Musik" / "Alt.mp3"));
    EXPECT_EQ(TempWorld::readFile(player / "Musik" / "Titel 001.mp3"), alreadyThere);
}

} // namespace
