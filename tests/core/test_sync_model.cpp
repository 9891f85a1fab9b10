// Sequences of changes to a playlist, to the music on the PC and to the
// player, with a sync after every few of them: named sequences for each
// behaviour of the update, and seeded random ones. A small model of the player
// update, written from what a run must do step by step, says after each sync
// what the player holds, what its index lists and how many titles the run
// could not bring onto it; the real run on drives C: and E: must agree.
//
// A failure prints the seed and every operation up to it, one per line in the
// form a named sequence takes them; the seed is the test's name, so one
// sequence can be run again on its own.
#include "itunesplugs_testlib.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

// Windows-1252 text (ASCII and the letters from A0 on) in UTF-8, as the
// player's file system spells names.
std::string utf8Of(const std::string &text)
{
    std::string out;
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            EXPECT_GE(c, 0xA0) << "no such letter in the model's names";
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A Windows path as iTunes writes it into a Location: slashes, spaces and
// letters beyond ASCII as percent escapes of their UTF-8 bytes, the ampersand
// as a character reference.
std::string locationOf(const std::string &windowsPath)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : windowsPath) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\') {
            out += '/';
        } else if (ch == ' ') {
            out += "%20";
        } else if (ch == '&') {
            out += "&#38;";
        } else if (c >= 0x80) {
            for (char byte : utf8Of(std::string(1, ch))) {
                const auto b = static_cast<unsigned char>(byte);
                out += '%';
                out += hex[b >> 4];
                out += hex[b & 0xF];
            }
        } else {
            out += ch;
        }
    }
    return out;
}

struct PoolTrack
{
    int id;
    std::string folder; // below C:\Musik
    std::string name;
    bool sourceThere;       // at the start
    bool dated1975 = false; // its file carries a time stamp from before 1980, as files from archives do

    std::string path() const { return "C:\\Musik\\" + folder + "\\" + name; }
    fs::path disk(const fs::path &pc) const
    {
        return pc / "Musik" / pathOfUtf8(utf8Of(folder)) / pathOfUtf8(utf8Of(name));
    }
};

// Two albums with a title of the same file name, a third whose name differs
// from it only in letter case, accented names, an ampersand, and a title
// whose file is not on the PC.
const std::vector<PoolTrack> kPool = {
    {3, "Album A", "01 Lied.mp3", true},
    {17, "Album B", "01 Lied.mp3", true},
    {250, "Album C", "01 lied.mp3", true},
    {1001, "Album A", "02 K\xE4se & Br\xF6tchen.mp3", true},
    {4711, "Album A",
     "03 Stra\xDF"
     "e.mp3",
     true},
    {99999, "Album B", "04 Caf\xE9.mp3", true},
    {100000, "Album B", "05 Fehlt.mp3", false},
    {42, "Einzeln", "06 Sechs.mp3", true},
    {8, "Einzeln", "07 Sieben.mp3", true},
    {9, "Album C", "04 Caf\xE9.mp3", true},
    {1975, "Archiv", "08 Alt.mp3", true, true},
};

const PoolTrack &trackOf(int id)
{
    for (const PoolTrack &t : kPool) {
        if (t.id == id)
            return t;
    }
    throw std::logic_error("no track " + std::to_string(id));
}

// Files a user puts beside the copies: one a title's name in other letter
// case, one a title's exact name.
const std::vector<std::string> kUserNames = {"Eigenes.mp3", "notiz.txt", "01 LIED.MP3", "06 Sechs.mp3"};

// Sub-directories to sync into: two folders of the player, one that is not
// there until an operation makes it, and the root.
const std::vector<std::string> kSubDirectories = {"Musik\\", "Andere\\", "Fehlt\\", ""};

// A name in one letter case (the model's names hold ASCII and Latin-1 letters).
std::string folded(const std::string &name)
{
    std::string out = name;
    for (char &ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            ch = static_cast<char>(c + 0x20);
    }
    return out;
}

// The names a title may take on the player, in order: its file name, then
// with its album folder, then numbered as well.
std::string candidate(const PoolTrack &t, std::size_t number)
{
    if (number == 0)
        return t.name;
    const std::size_t dot = t.name.rfind('.');
    std::string suffix = " (" + t.folder + ")";
    if (number > 1)
        suffix += " (" + std::to_string(number) + ")";
    return t.name.substr(0, dot) + suffix + t.name.substr(dot);
}

// What the player and the PC hold, and the player update as a run does it.
// Every title (a source; the same source again is the same title) gets a name
// of its own, no two alike but for letter case. First each title keeps a file
// among its names that has its source's size, and where another title of
// its name has that size too, its source's bytes (a title whose source is
// missing: a file the old index lists under its own name); a file no index
// lists is the user's and counts, but goes into no index. Then the other
// titles take their first name under which no title and no file of the
// user's stands; a listed file there that no title kept is replaced. A
// missing folder is made when the run has a copy to make. Every listed line
// that no title kept is deleted; the new index lists, entry by entry, the
// names of the titles on the player but the user's files. Time stamps play
// no part.
struct Model
{
    std::map<std::string, std::string> pc; // source path -> bytes, the sources that are there
    std::vector<int> playlist;
    std::string subDirectory = "Musik\\";
    std::set<std::string> folders = {"Musik", "Andere"};
    std::map<std::string, std::map<std::string, std::string>> player; // folder ("" the root) -> name -> bytes
    std::optional<std::vector<std::string>> index;
    std::set<std::string> everIndexed;
    std::map<std::pair<std::string, std::string>, std::string> userFiles; // (folder, name) -> bytes

    std::string folder() const { return subDirectory.empty() ? "" : subDirectory.substr(0, subDirectory.size() - 1); }
    bool folderThere(const std::string &f) const { return f.empty() || folders.count(f) != 0; }

    struct Title
    {
        std::string name;
        bool onPlayer = false;
        bool users = false;
        bool copy = false;
    };

    // Another title of the playlist shares the title's name (letter case
    // aside) and its source's size: the size cannot tell their files apart.
    bool hasTwin(const std::vector<const PoolTrack *> &order, const PoolTrack &t) const
    {
        const auto source = pc.find(t.path());
        for (const PoolTrack *other : order) {
            const auto theirs = pc.find(other->path());
            if (other->path() != t.path() && folded(other->name) == folded(t.name) && theirs != pc.end()
                && source != pc.end() && theirs->second.size() == source->second.size())
                return true;
        }
        return false;
    }

    // Returns how many entries are not on the player after the run.
    int sync()
    {
        const std::string f = folder();
        const bool there = folderThere(f);
        std::map<std::string, std::string> noFiles;
        std::map<std::string, std::string> &files = there ? player[f] : noFiles;
        const std::vector<std::string> lines = index.value_or(std::vector<std::string>{});
        const std::set<std::string> listed(lines.begin(), lines.end());
        std::set<std::string> kept;
        std::set<std::string> taken;
        std::map<std::string, Title> titles; // by source
        std::vector<const PoolTrack *> order;
        for (int id : playlist) {
            const PoolTrack &t = trackOf(id);
            if (titles.emplace(t.path(), Title{}).second)
                order.push_back(&t);
        }
        // Each title keeps the file of its own among its names.
        for (const PoolTrack *t : order) {
            Title &title = titles[t->path()];
            const auto source = pc.find(t->path());
            for (std::size_t number = 0; number < 50; ++number) {
                const std::string name = candidate(*t, number);
                if (taken.count(folded(name)) != 0)
                    continue;
                const auto file = files.find(name);
                if (file == files.end()) {
                    if (number >= 1)
                        break;
                    continue;
                }
                const bool ours = listed.count(name) != 0;
                const bool same = source != pc.end() ? file->second.size() == source->second.size()
                                                           && (!hasTwin(order, *t) || file->second == source->second)
                                                     : number == 0 && ours;
                if (!same || kept.count(name) != 0)
                    continue;
                if (ours)
                    kept.insert(name);
                title = Title{name, true, !ours, false};
                taken.insert(folded(name));
                break;
            }
        }
        // The others take a free name.
        for (const PoolTrack *t : order) {
            Title &title = titles[t->path()];
            if (title.onPlayer || pc.count(t->path()) == 0)
                continue;
            for (std::size_t number = 0;; ++number) {
                const std::string name = candidate(*t, number);
                if (taken.count(folded(name)) != 0)
                    continue;
                if (files.count(name) != 0 && (listed.count(name) == 0 || kept.count(name) != 0))
                    continue;
                kept.insert(name);
                taken.insert(folded(name));
                title = Title{name, true, false, true};
                break;
            }
        }
        bool copies = false;
        for (const auto &[source, title] : titles)
            copies = copies || title.copy;
        if (copies && !there)
            folders.insert(f);
        std::map<std::string, std::string> &target = copies || there ? player[f] : noFiles;
        for (const auto &[source, title] : titles) {
            if (title.copy) {
                target[title.name] = pc[source];
                userFiles.erase({f, title.name});
            }
        }
        for (const std::string &line : lines) {
            everIndexed.insert(line);
            if (kept.count(line) != 0)
                continue;
            target.erase(line);
            userFiles.erase({f, line});
        }
        std::vector<std::string> newIndex;
        int notOnPlayer = 0;
        for (int id : playlist) {
            const Title &title = titles[trackOf(id).path()];
            if (!title.onPlayer)
                ++notOnPlayer;
            else if (!title.users)
                newIndex.push_back(title.name);
        }
        everIndexed.insert(newIndex.begin(), newIndex.end());
        index = newIndex;
        return notOnPlayer;
    }

    // The player as TempWorld::snapshot prints it.
    std::string tree() const
    {
        Tree t;
        if (index)
            t.file(".index.dat", indexOf(*index));
        for (const std::string &f : folders)
            t.dir(utf8Of(f));
        for (const auto &[f, files] : player) {
            for (const auto &[name, bytes] : files)
                t.file(f.empty() ? utf8Of(name) : utf8Of(f) + "/" + utf8Of(name), bytes);
        }
        return t.str();
    }
};

// Drives the real player and the model through the same operations, each
// written as a line of a script, so that the log of a random sequence can be
// replayed as it stands:
//
//   add <id> [<position>]   put a track into the playlist (at the end)
//   remove <position>       take the track at the position out
//   move <from> <to>        move a track within the playlist
//   delete <name>           the user deletes a file in the sub-directory
//   put <name>              the user puts a file into the sub-directory
//   gone <id> / back <id>   the track's file leaves the PC / comes back
//   change <id>             the track's file on the PC gets other bytes
//   sub <folder\>           sync into another sub-directory ("sub" alone: the root)
//   mkdir                   the folder Fehlt is made on the player
//   sync                    a sync run, compared with the model
class ModelDriver
{
public:
    ModelDriver()
    {
        fs::create_directories(w.player / "Andere");
        for (const PoolTrack &t : kPool) {
            if (t.sourceThere)
                writeSource(t, "v1 " + t.folder + "/" + t.name);
        }
    }

    // Runs the operation on the player or the PC and in the model; "sync"
    // compares the two.
    void apply(const std::string &op)
    {
        log.push_back(op);
        std::istringstream in(op);
        std::string verb;
        in >> verb;
        std::string rest;
        std::getline(in >> std::ws, rest);
        const std::string f = m.folder();
        if (verb == "add") {
            std::istringstream args(rest);
            int id = 0;
            std::size_t at = m.playlist.size();
            args >> id >> at;
            ASSERT_LE(at, m.playlist.size()) << op;
            m.playlist.insert(m.playlist.begin() + static_cast<std::ptrdiff_t>(at), trackOf(id).id);
        } else if (verb == "remove") {
            const std::size_t at = std::stoul(rest);
            ASSERT_LT(at, m.playlist.size()) << op;
            m.playlist.erase(m.playlist.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (verb == "move") {
            std::istringstream args(rest);
            std::size_t from = 0;
            std::size_t to = 0;
            args >> from >> to;
            ASSERT_LT(from, m.playlist.size()) << op;
            const int id = m.playlist[from];
            m.playlist.erase(m.playlist.begin() + static_cast<std::ptrdiff_t>(from));
            ASSERT_LE(to, m.playlist.size()) << op;
            m.playlist.insert(m.playlist.begin() + static_cast<std::ptrdiff_t>(to), id);
        } else if (verb == "delete") {
            ASSERT_TRUE(m.folderThere(f) && m.player[f].count(rest) != 0) << op;
            fs::remove(diskFolder(f) / pathOfUtf8(utf8Of(rest)));
            m.player[f].erase(rest);
            m.userFiles.erase({f, rest});
        } else if (verb == "put") {
            ASSERT_TRUE(m.folderThere(f)) << op;
            const std::string bytes = "eigen " + std::to_string(log.size());
            TempWorld::writeFile(diskFolder(f) / pathOfUtf8(utf8Of(rest)), bytes);
            m.player[f][rest] = bytes;
            m.userFiles[{f, rest}] = bytes;
        } else if (verb == "gone") {
            const PoolTrack &t = trackOf(std::stoi(rest));
            ASSERT_TRUE(m.pc.count(t.path()) != 0) << op;
            fs::remove(t.disk(w.pc));
            m.pc.erase(t.path());
        } else if (verb == "back" || verb == "change") {
            const PoolTrack &t = trackOf(std::stoi(rest));
            ASSERT_EQ(m.pc.count(t.path()) != 0, verb == "change") << op;
            // A changed file has another size: another recording.
            const std::string version = verb == "change" ? "v" + std::to_string(log.size()) + " neu " : "v1 ";
            writeSource(t, version + t.folder + "/" + t.name);
        } else if (verb == "sub") {
            m.subDirectory = rest;
        } else if (verb == "mkdir") {
            ASSERT_TRUE(m.folders.insert("Fehlt").second) << op;
            fs::create_directory(w.player / "Fehlt");
        } else if (verb == "sync") {
            sync();
        } else {
            FAIL() << "no such operation: " << op;
        }
    }

    std::string context(const std::string &what) const
    {
        std::ostringstream out;
        out << what << "; the operations so far:\n";
        for (const std::string &op : log)
            out << "  " << op << "\n";
        return out.str();
    }

    SyncWorld w;
    Model m;
    std::vector<std::string> log;
    std::vector<int> reported; // notCopiedCount of each sync
    std::string head;          // what the context names first

private:
    fs::path diskFolder(const std::string &f) const { return f.empty() ? w.player : w.player / pathOfUtf8(utf8Of(f)); }

    void writeSource(const PoolTrack &t, const std::string &bytes)
    {
        TempWorld::writeFile(t.disk(w.pc), bytes);
        if (t.dated1975)
            TempWorld::setModified(t.disk(w.pc), 1975, 6, 1);
        m.pc[t.path()] = bytes;
    }

    void sync()
    {
        LibraryText lib;
        std::vector<std::string> all;
        for (const PoolTrack &t : kPool) {
            lib.tracks.push_back({std::to_string(t.id), locationOf(t.path())});
            all.push_back(std::to_string(t.id));
        }
        std::vector<std::string> items;
        for (int id : m.playlist)
            items.push_back(std::to_string(id));
        // Another playlist of every track comes first: only the chosen one counts.
        lib.playlists = {{"Alle", all}, {"Auswahl", items}};
        const std::string library = w.installLibrary(lib.text(), "model.xml");

        const int expectedNotOnPlayer = m.sync();
        const SyncReport report = SyncPlaylist(library, "E:", "Auswahl", m.subDirectory);
        reported.push_back(report.notCopiedCount);

        ASSERT_EQ(w.snapshot(), m.tree()) << context(head);
        ASSERT_EQ(TempWorld::readFile(w.player / ".index.dat"), indexOf(*m.index)) << context(head);
        ASSERT_EQ(report.entryCount, static_cast<int>(m.playlist.size())) << context(head);
        ASSERT_EQ(report.notCopiedCount, expectedNotOnPlayer) << context(head);
        // Files of the user whose names no index ever held are all still there.
        for (const auto &[where, bytes] : m.userFiles) {
            if (m.everIndexed.count(where.second) != 0)
                continue;
            const fs::path file = diskFolder(where.first) / pathOfUtf8(utf8Of(where.second));
            ASSERT_TRUE(fs::exists(file)) << file << "\n" << context(head);
            ASSERT_EQ(TempWorld::readFile(file), bytes) << context(head);
        }
        // The sources on the PC are as they were.
        for (const PoolTrack &t : kPool) {
            const auto source = m.pc.find(t.path());
            ASSERT_EQ(fs::exists(t.disk(w.pc)), source != m.pc.end()) << t.path() << "\n" << context(head);
            if (source != m.pc.end()) {
                ASSERT_EQ(TempWorld::readFile(t.disk(w.pc)), source->second) << context(head);
            }
        }
    }
};

// ---- Named sequences: each behaviour of the update at least once ----

struct Script
{
    const char *name;
    std::vector<std::string> ops;
    std::vector<int> notOnPlayer; // what each sync reports, written out by hand
};

void PrintTo(const Script &s, std::ostream *os)
{
    *os << s.name;
}

class SyncModelScriptTest : public testing::TestWithParam<Script>
{
};

TEST_P(SyncModelScriptTest, PlayerAndIndexFollowTheModel)
{
    MELODROP_SKIP_ON_WINDOWS("the model's player tells letter case apart, as Linux does");
    ModelDriver d;
    d.head = std::string("script ") + GetParam().name;
    for (const std::string &op : GetParam().ops) {
        d.apply(op);
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ(d.reported, GetParam().notOnPlayer) << d.context(d.head);
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, SyncModelScriptTest,
    testing::Values(
        // Album A's title keeps its file name, album B's takes its album's.
        Script{"SameFileNameFromTwoAlbums", {"add 3", "add 17", "sync", "sync", "remove 0", "sync"}, {0, 0, 0}},
        Script{"SameTrackTwice", {"add 42", "add 8", "add 42", "sync"}, {0}},
        Script{"FileAtTargetNeverOverwritten",
               {"put 06 Sechs.mp3", "add 42", "sync", "change 8", "add 8", "sync", "change 8", "sync"},
               {0, 0, 0}},
        // A file of the user's under a title's name stays, also when the
        // title leaves the playlist; the title gets a name of its own beside it.
        Script{"UserFileUnderATitlesName", {"put 06 Sechs.mp3", "add 42", "sync", "remove 0", "sync"}, {0, 0}},
        // Put under a name the index lists (the user replaced the tool's
        // copy), it is managed as the copy was: of another size, it is
        // another recording, and the title is copied again.
        Script{"UserFileUnderAListedName",
               {"add 42", "sync", "delete 06 Sechs.mp3", "put 06 Sechs.mp3", "sync", "remove 0", "sync"},
               {0, 0, 0}},
        // A title from 1975 is copied once, then found at every run.
        Script{"OldTimeStampCounts",
               {"add 1975", "sync", "sync", "change 1975", "sync", "remove 0", "sync"},
               {0, 0, 0, 0}},
        Script{"HandDeletedFileCopiedAgain", {"add 8", "add 42", "sync", "delete 07 Sieben.mp3", "sync"}, {0, 0}},
        Script{"HandDeletedFileLeftThePlaylist",
               {"add 8", "add 42", "sync", "delete 07 Sieben.mp3", "remove 0", "sync"},
               {0, 0}},
        Script{"MissingSourceTriedAgain", {"add 100000", "add 8", "sync", "sync", "back 100000", "sync"}, {1, 1, 0}},
        // While the PC lacks a title's file, its copy on the player stays.
        Script{"MissingSourceKeepsItsCopy", {"add 8", "sync", "gone 8", "sync", "back 8", "sync"}, {0, 0, 0}},
        // The copies in the old folder stay; the new one gets every title.
        Script{"ChangedSubDirectory",
               {"add 8", "add 42", "sync", "sub Andere\\", "remove 0", "sync", "sub Musik\\", "sync"},
               {0, 0, 0}},
        Script{"SubDirectoryMadeWhenMissing",
               {"add 8", "add 42", "sub Fehlt\\", "sync", "sync", "remove 1", "sync"},
               {0, 0, 0}},
        Script{"SubDirectoryNotMadeWithoutACopy",
               {"add 100000", "sub Fehlt\\", "sync", "mkdir", "back 100000", "sync"},
               {1, 0}},
        Script{"RootAsSubDirectory", {"sub", "put notiz.txt", "add 8", "add 3", "sync", "remove 0", "sync"}, {0, 0}},
        // Names that differ only in letter case are one name on FAT: the
        // second title takes its album's.
        Script{"NamesDifferingInCaseGetNamesOfTheirOwn",
               {"put 01 LIED.MP3", "add 3", "add 250", "sync", "remove 0", "sync", "remove 0", "sync"},
               {0, 0, 0}},
        Script{"UserFilesStay",
               {"put Eigenes.mp3", "add 8", "sync", "put notiz.txt", "remove 0", "sync", "add 42", "sync"},
               {0, 0, 0}},
        Script{"EmptyPlaylistDeletesEveryCopy",
               {"add 8", "add 4711", "add 1001", "sync", "remove 0", "remove 0", "remove 0", "sync"},
               {0, 0}},
        // The title whose file is missing comes first; a later title of the
        // same name is copied, and the same title once more finds its own copy.
        Script{"CopyMadeForALaterEntryCountsForIt", {"gone 17", "add 17", "add 3", "add 3", "sync"}, {1}},
        // Album B's title is not on the player where it comes first nor
        // where it comes again, and album A's file is not taken for it.
        Script{"OtherSourcesFileUnderTheName", {"gone 17", "add 17", "add 3", "add 17", "sync"}, {2}},
        // After a switch, the file under a title's name is another recording
        // (another size): it is replaced, not counted as there.
        Script{"AnotherRecordingUnderTheNameIsReplaced",
               {"add 3", "sync", "remove 0", "change 17", "add 17", "sync", "add 3", "sync"},
               {0, 0, 0}}),
    [](const testing::TestParamInfo<Script> &row) { return std::string(row.param.name); });

// ---- Seeded random sequences ----

class SyncModelRandomTest : public testing::TestWithParam<std::uint32_t>
{
};

TEST_P(SyncModelRandomTest, PlayerAndIndexFollowTheModel)
{
    MELODROP_SKIP_ON_WINDOWS("the model's player tells letter case apart, as Linux does");
    std::mt19937 gen(GetParam());
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(gen() % n); };
    ModelDriver d;
    d.head = "seed " + std::to_string(GetParam()) + " (run alone with --gtest_filter='*SyncModelRandom*/"
             + std::to_string(GetParam()) + "')";
    const Model &m = d.m;

    // One operation chosen at random among those that can be done now.
    auto next = [&]() -> std::string {
        const std::string f = m.folder();
        const auto files = m.player.find(f);
        const bool folderThere = m.folderThere(f);
        const std::size_t n = m.playlist.size();
        for (;;) {
            const std::size_t roll = pick(100);
            if (roll < 26) {
                // Half of the time one of the titles whose file name another title has too.
                static const std::vector<int> sameNames = {3, 17, 99999, 9};
                const int id = pick(2) == 0 ? sameNames[pick(sameNames.size())] : kPool[pick(kPool.size())].id;
                return "add " + std::to_string(id) + " " + std::to_string(pick(n + 1));
            } else if (roll < 38 && n > 0) {
                return "remove " + std::to_string(pick(n));
            } else if (roll < 45 && n > 1) {
                return "move " + std::to_string(pick(n)) + " " + std::to_string(pick(n));
            } else if (roll < 53 && folderThere && files != m.player.end() && !files->second.empty()) {
                auto it = files->second.begin();
                std::advance(it, static_cast<std::ptrdiff_t>(pick(files->second.size())));
                return "delete " + it->first;
            } else if (roll < 61 && folderThere) {
                return "put " + kUserNames[pick(kUserNames.size())];
            } else if (roll >= 61 && roll < 69) {
                // As often a file coming back as one leaving, while some are gone.
                const bool back = pick(2) == 0;
                std::vector<int> candidates;
                for (const PoolTrack &t : kPool) {
                    if ((m.pc.count(t.path()) == 0) == back)
                        candidates.push_back(t.id);
                }
                if (!candidates.empty())
                    return (back ? "back " : "gone ") + std::to_string(candidates[pick(candidates.size())]);
            } else if (roll >= 69 && roll < 73) {
                const PoolTrack &t = kPool[pick(kPool.size())];
                if (m.pc.count(t.path()) != 0)
                    return "change " + std::to_string(t.id);
            } else if (roll >= 73 && roll < 81) {
                return "sub " + kSubDirectories[pick(kSubDirectories.size())];
            } else if (roll >= 81 && roll < 84 && m.folders.count("Fehlt") == 0) {
                return "mkdir";
            } else if (roll >= 84) {
                return "sync";
            }
        }
    };

    constexpr int kOperations = 50;
    int sinceSync = 0;
    for (int i = 0; i < kOperations; ++i) {
        const std::string op = ++sinceSync > 4 ? "sync" : next();
        if (op == "sync")
            sinceSync = 0;
        d.apply(op);
        if (HasFatalFailure())
            return;
    }
    d.apply("sync");
}

// 47, 80 and 98 once found titles sharing a file name counted by the wrong
// source (with the pool of ten tracks of that time).
INSTANTIATE_TEST_SUITE_P(Seeds, SyncModelRandomTest, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 47u, 80u, 98u),
                         [](const testing::TestParamInfo<std::uint32_t> &row) { return std::to_string(row.param); });

} // namespace
