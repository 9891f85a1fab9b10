// Reading the library file: the playlist listing and the resolution of a
// playlist into its entries, on the small fixture and on generated files.
#include "itunesplugs_testlib.h"
#include "winapi/textfile.h"

#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using namespace testlib;
namespace fs = std::filesystem;

// Keeps the order of the entries and their empty paths, so one vector comparison checks count,
// order and empty slots together.
std::vector<std::string> pathsOf(const std::vector<PlaylistEntry> &entries)
{
    std::vector<std::string> out;
    for (const PlaylistEntry &e : entries)
        out.push_back(e.path);
    return out;
}

// The counterpart of pathsOf for track ids; comparing both shows whether a wrong path comes from a
// wrong item or from a wrong lookup.
std::vector<int> idsOf(const std::vector<PlaylistEntry> &entries)
{
    std::vector<int> out;
    for (const PlaylistEntry &e : entries)
        out.push_back(e.trackId);
    return out;
}

// Each test gets its own TempWorld with a folder standing in for drive C. Files are written
// through the native path `pc`, while the code under test is handed the matching Windows path.
class LibraryTest : public testing::Test
{
protected:
    // `world` is declared before `pc`, so it is fully constructed when the drive is mapped here.
    // Swapping the two members would not break this body, but a move of the call into `pc`'s
    // initializer depends on that order.
    LibraryTest() { pc = world.mapDrive('C'); }

    // Writes the text and returns the drive path to hand to the code under test. Calls without a
    // name share C:\lib.xml, so in a loop a path returned earlier names whatever was written last.
    std::string install(const std::string &text, const std::string &name = "lib.xml")
    {
        TempWorld::writeFile(pc / name, text);
        return "C:\\" + name;
    }
    // Any line end other than "\n" selects the CR LF form; the argument itself is not inserted
    // into the text. The file is called fixture.xml, apart from the lib.xml that install writes by
    // default.
    std::string fixture(const std::string &lineEnd = "\n")
    {
        std::string text = TempWorld::readFile(testData("library-small.xml"));
        return install(lineEnd == "\n" ? text : withCrLf(text), "fixture.xml");
    }

    TempWorld world;
    fs::path pc;
};

// ---- ListPlaylists ----

const std::vector<std::string> kFixtureNames = {"Mediathek",       "Urlaub",       "Urlaub 2",   "urlaub",
                                                "Rock &#38; Roll", "M\xC3\xBCsli", "Ohne Titel", "Doppelt",
                                                "Leere Liste",     "Urlaub"};

TEST_F(LibraryTest, ListsEveryPlaylistInFileOrderAsRawBytes)
{
    RecordingList list;
    // A leftover name makes the test fail if the listing appends without clearing first.
    list.names = {"from before"};
    ListPlaylists(fixture(), list);
    // The track titled "Urlaub" stands before the Playlists marker and adds nothing;
    // "&#38;" stays undecoded and the u with diaeresis stays two bytes.
    EXPECT_EQ(list.names, kFixtureNames);
    // The list is cleared exactly once; a second clear in the middle of a listing would throw away
    // names already added.
    EXPECT_EQ(list.clears, 1);
}

TEST_F(LibraryTest, ListingTwiceListsEveryNameOnce)
{
    RecordingList list;
    const std::string path = fixture();
    ListPlaylists(path, list);
    // The second call has to start from an empty list again, otherwise the ten fixture names would
    // stand there twice.
    ListPlaylists(path, list);
    EXPECT_EQ(list.names, kFixtureNames);
}

TEST_F(LibraryTest, CrLfAndLfListTheSame)
{
    RecordingList lf;
    RecordingList crlf;
    ListPlaylists(fixture("\n"), lf);
    ListPlaylists(fixture("\r\n"), crlf);
    // A carriage return left at a line end must not reach a name or hide a marker, so both
    // listings have to be identical.
    EXPECT_EQ(crlf.names, lf.names);
}

// One row of the table below: lines put after the Playlists marker and the names the listing has
// to add for them.
struct NameLineCase
{
    // Becomes part of the test's name, so it has to be unique among the rows and made of letters,
    // digits or underscores, as GoogleTest demands.
    const char *name;
    std::vector<std::string> lines; // the lines after the Playlists marker
    // An empty string here is an expected entry with an empty name, which is different from an
    // empty vector, meaning no entry.
    std::vector<std::string> expected;
};

class NameLineTest : public LibraryTest, public testing::WithParamInterface<NameLineCase>
{
};

TEST_P(NameLineTest, ListsNames)
{
    // The Playlists marker has to come before the row's lines, because names are only taken from
    // lines after it.
    std::vector<std::string> lines = {"<plist version=\"1.0\">", "<dict>", "\t<key>Playlists</key>", "\t<array>"};
    lines.insert(lines.end(), GetParam().lines.begin(), GetParam().lines.end());
    RecordingList list;
    // The closing lines appended here keep the row's last name line from being the last line of
    // the file, where it would add no name.
    ListPlaylists(install(LibraryText::join(lines) + "\t</array>\n</dict>\n"), list);
    EXPECT_EQ(list.names, GetParam().expected);
}

// A line with the Name marker adds an entry even when its tags are missing or in the wrong order;
// the name is then empty. Only a line without the exact marker, such as the one with a small
// "name", is passed over.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameLineTest,
    testing::Values(
        NameLineCase{"Plain", {"\t\t\t<key>Name</key><string>Eins</string>"}, {"Eins"}},
        NameLineCase{"WithoutClosingTag", {"\t\t\t<key>Name</key><string>Eins"}, {""}},
        NameLineCase{"NothingBetweenTags", {"\t\t\t<key>Name</key><string></string>"}, {""}},
        NameLineCase{"ClosingTagBeforeOpening", {"</string>\t<key>Name</key><string>Eins"}, {""}},
        // The first "<string>" and the first "</string>" of the line bound the name.
        NameLineCase{"FirstTagsOfLine", {"\t\t\t<key>Name</key><string>A</string><string>B</string>"}, {"A"}},
        NameLineCase{"AnyIndentation",
                     {"<key>Name</key><string>Links</string>", "    <key>Name</key><string>Leer</string>"},
                     {"Links", "Leer"}},
        NameLineCase{"MarkerCaseCounts",
                     {"\t\t\t<key>name</key><string>klein</string>", "\t\t\t<key>Name</key><string>Gross</string>"},
                     {"Gross"}},
        // A line that holds the start of the marker before the whole of it.
        NameLineCase{
            "PartialMarkerFirst", {"<key>Name</key><key>Name</key><strin<key>Name</key><string>X</string>"}, {"X"}},
        NameLineCase{"MarkerAtLineEnd", {"</string>x<key>Name</key><string>"}, {""}},
        NameLineCase{"LoneCarriageReturnDropped", {"\t\t\t<key>Name</key><string>Ro\rck</string>"}, {"Rock"}},
        NameLineCase{
            "DuplicatesStay", {"<key>Name</key><string>X</string>", "<key>Name</key><string>X</string>"}, {"X", "X"}}),
    [](const testing::TestParamInfo<NameLineCase> &row) { return std::string(row.param.name); });

TEST_F(LibraryTest, NameLineThatIsTheLastLineAddsNothing)
{
    // "Eins" is followed by another line in each of the four texts and is therefore listed; "Zwei"
    // stands on the last line, with or without a line end, and is not.
    const std::string head = "\t<key>Playlists</key>\n\t<key>Name</key><string>Eins</string>\n";
    const std::string other = "\t\t\t<key>Playlist ID</key><integer>1</integer>\n";
    const std::string last = "\t<key>Name</key><string>Zwei</string>";
    // The last line is reached right after a name line, or while looking for the next one.
    for (const std::string &text : {head + last + "\n", head + last, head + other + last + "\n", head + other + last}) {
        RecordingList list;
        ListPlaylists(install(text), list);
        // The text is printed on failure, since the four variants differ only in the extra line
        // and the final line end.
        EXPECT_EQ(list.names, (std::vector<std::string>{"Eins"})) << text;
    }
}

// The search for names starts on the line after the Playlists marker, so a name sharing the
// marker's line is not seen.
TEST_F(LibraryTest, MarkerLineItselfGivesNoName)
{
    RecordingList list;
    // The closing "x" line is needed: without it "Ja" would be on the last line and would not be
    // listed either.
    ListPlaylists(install("<key>Playlists</key><key>Name</key><string>Nein</string>\n"
                          "<key>Name</key><string>Ja</string>\nx\n"),
                  list);
    EXPECT_EQ(list.names, (std::vector<std::string>{"Ja"}));
}

TEST_F(LibraryTest, FileWithoutPlaylistsMarkerStopsWithMessage)
{
    RecordingList list;
    list.names = {"from before"};
    // The marker is written with a small p, so it does not count although a proper name line
    // follows it.
    const std::string path = install("\t<key>playlists</key>\n\t<key>Name</key><string>Eins</string>\n");
    try {
        ListPlaylists(path, list);
        FAIL() << "no error";
    } catch (const ESyncError &e) {
        // Messages are bytes in the Windows-1252 code page, so the a with diaeresis is the single
        // byte E4 and not the two bytes of UTF-8.
        EXPECT_EQ(e.message(), "C:\\lib.xml enth\xE4lt keine Playlisten");
    }
    // The list is emptied before the marker is searched for, so the failure leaves no names of an
    // earlier file behind.
    EXPECT_TRUE(list.names.empty());
}

TEST_F(LibraryTest, EmptyFileHasNoPlaylists)
{
    RecordingList list;
    // An empty file opens and reads without error; it fails for the missing marker, hence
    // ESyncError and not EInOutError.
    EXPECT_THROW(ListPlaylists(install(""), list), ESyncError);
}

TEST_F(LibraryTest, MissingFileClearsListAndRaises)
{
    RecordingList list;
    list.names = {"from before"};
    try {
        ListPlaylists("C:\\fehlt.xml", list);
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        // A file that does not exist gives code 2, while the empty file name further down gives
        // code 3; the two must stay distinguishable.
        EXPECT_EQ(e.code(), 2);
        EXPECT_EQ(e.message(), "Datei nicht gefunden");
    }
    // Clearing comes before opening, so the old names are gone even though the file could not be
    // opened.
    EXPECT_TRUE(list.names.empty());
    try {
        ListPlaylists("", list);
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.code(), 3);
    }
}

#ifndef _WIN32 // Linux only: the library's descriptor broken through /proc
// A list that, when it gets its first name, swaps the open library file for a
// folder, so that the next read of the file fails.
class BreakingList : public RecordingList
{
public:
    // The path has to be the resolved native one, because it is compared with the link targets
    // under /proc/self/fd, which hold no symbolic links.
    explicit BreakingList(std::string nativePath) : m_path(std::move(nativePath)) { }
    // The listing calls this while it still has the library file open, which is what makes the
    // swap from inside possible.
    void add(const std::string &name) override
    {
        RecordingList::add(name);
        // Only the first name triggers the swap; for later names the descriptor has already been
        // replaced.
        if (names.size() != 1)
            return;
        // Reading from a descriptor of a directory fails on Linux, which gives a real read error
        // without touching the file on disk.
        const int folder = ::open("/", O_RDONLY | O_DIRECTORY);
        // Descriptors 0 to 2 are the standard streams and are left alone. Numbers that are not
        // open make readlink return -1 and are skipped by the test on n below.
        for (int fd = 3; fd < 1024; ++fd) {
            char target[4096];
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
            // readlink writes no terminating zero, so the string is built from the returned
            // length. On a match, dup2 puts the folder under the same descriptor number, and the
            // reader goes on using that number unaware.
            if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == m_path) {
                ::dup2(folder, fd);
                // Tells the test that the open file was really found; without it an unrelated
                // error could pass for the provoked one.
                broken = true;
            }
        }
        ::close(folder);
    }
    bool broken = false;

private:
    std::string m_path;
};

TEST_F(LibraryTest, NamesAddedBeforeReadErrorStay)
{
    // The file is far larger than one read block, so the failing read comes
    // after the first names were handed out.
    std::string text = "\t<key>Playlists</key>\n\t<key>Name</key><string>Eins</string>\n"
                       "\t<key>Name</key><string>Zwei</string>\n";
    // A line without the Playlists or Name marker, so it makes the file longer without adding a
    // name.
    const std::string filler = "\t\t\t<key>Playlist Persistent ID</key><string>0123456789ABCDEF</string>\n";
    while (text.size() < (std::size_t(6) << 20))
        text += filler;
    // This name lies behind about 6 MiB of filler and so beyond the failing read; it must be
    // missing from the result.
    text += "\t<key>Name</key><string>Drei</string>\n\t</array>\n";
    const std::string path = install(text);
    // Canonicalizing needs an existing file, so this has to come after install.
    BreakingList list(fs::canonical(pc / "lib.xml").string());
    EXPECT_THROW(ListPlaylists(path, list), EInOutError);
    ASSERT_TRUE(list.broken);
    // "Zwei" is still listed although the descriptor was swapped at "Eins", because its line was
    // already in memory by then.
    EXPECT_EQ(list.names, (std::vector<std::string>{"Eins", "Zwei"}));
}
#endif

// Name lines that end right where a read block of the file would end (for any
// block size that is a power of two up to 4 MiB), each right after another
// name line: the name is taken from the line, not from what the next block brings.
TEST_F(LibraryTest, NameLinesEndingAtBlockBoundaries)
{
    std::string text = "\t<key>Playlists</key>\n";
    std::vector<std::string> expected;
    const std::string filler = "\t\t\t<key>Playlist Persistent ID</key><string>0123456789ABCDEF</string>\n";
    // Runs through the eleven powers of two from 4096 to 4194304. The text keeps growing, so one
    // file has a pair of name lines at each boundary.
    for (std::size_t boundary = std::size_t(1) << 12; boundary <= (std::size_t(1) << 22); boundary <<= 1) {
        // The boundary is part of both names, so a failed comparison shows at which block end a
        // name was lost or damaged.
        const std::string before = "\t\t\t<key>Name</key><string>Vor " + std::to_string(boundary) + "</string>\n";
        const std::string at = "\t\t\t<key>Name</key><string>Bis " + std::to_string(boundary) + "</string>\n";
        // Lines of no interest up to the two name lines, the last one sized to fit.
        while (text.size() + filler.size() + 10 + before.size() + at.size() <= boundary)
            text += filler;
        // The loop above leaves at least 10 bytes before the two name lines, so the number of x is
        // 9 or more and the unsigned subtraction cannot wrap. The extra 1 is the line end of this
        // padding line.
        text += std::string(boundary - text.size() - before.size() - at.size() - 1, 'x') + "\n";
        text += before + at;
        // Guards the arithmetic: if the second name line did not end exactly on the boundary, the
        // test would pass without checking anything of interest.
        ASSERT_EQ(text.size(), boundary);
        expected.push_back("Vor " + std::to_string(boundary));
        expected.push_back("Bis " + std::to_string(boundary));
    }
    // One more line after the last pair, since a name on the very last line would not be listed.
    text += "\t</array>\n";
    RecordingList list;
    ListPlaylists(install(text), list);
    EXPECT_EQ(list.names, expected);
}

TEST_F(LibraryTest, VeryLongNameLineReadWhole)
{
    // 20000 characters in one line rule out a fixed line buffer of a smaller size that would cut
    // the name or split the line.
    const std::string name(20000, 'n');
    RecordingList list;
    ListPlaylists(install("<key>Playlists</key>\n<key>Name</key><string>" + name + "</string>\nx\n"), list);
    EXPECT_EQ(list.names, (std::vector<std::string>{name}));
}

// ---- ResolvePlaylist on the fixture ----

struct FixturePlaylist
{
    const char *name;
    // Given as the bytes stand in the file, so an ampersand appears in its escaped form.
    std::string playlist;
    // The ids in item order, repeated where the playlist holds a track twice.
    std::vector<int> ids;
    // Runs parallel to ids; a track without a Location has an empty string at its place, so both
    // vectors have the same length.
    std::vector<std::string> paths;
};

class FixtureResolveTest : public LibraryTest, public testing::WithParamInterface<FixturePlaylist>
{
};

TEST_P(FixtureResolveTest, GivesEntriesInPlaylistOrder)
{
    // Each row runs on the LF and the CR LF form of the fixture, and both have to give the same
    // entries.
    for (const char *lineEnd : {"\n", "\r\n"}) {
        const auto entries = ResolvePlaylist(fixture(lineEnd), GetParam().playlist);
        EXPECT_EQ(idsOf(entries), GetParam().ids) << "line end size " << std::string(lineEnd).size();
        EXPECT_EQ(pathsOf(entries), GetParam().paths) << "line end size " << std::string(lineEnd).size();
    }
}

// A playlist that exists but has no items gives an empty result and no error; only an unknown name
// is an error, as UnknownPlaylistStopsWithMessage checks.
INSTANTIATE_TEST_SUITE_P(
    Fixture, FixtureResolveTest,
    testing::Values(
        // The track without a Location keeps an empty slot, and the next track keeps its own.
        FixturePlaylist{"AllTracks",
                        "Mediathek",
                        {101, 102, 103, 104, 105, 7, 100000},
                        {kKaeseEins, kStrasseEins, "", kKaeseZwei, kCafeZwei, kStillePath, kGrossPath}},
        // Neither the track titled "Urlaub", nor "Urlaub 2", "urlaub" or the second "Urlaub".
        FixturePlaylist{"ExactNameFirstInFile", "Urlaub", {101, 102}, {kKaeseEins, kStrasseEins}},
        FixturePlaylist{"LongerName", "Urlaub 2", {102, 105}, {kStrasseEins, kCafeZwei}},
        FixturePlaylist{"LowerCaseName", "urlaub", {7}, {kStillePath}},
        FixturePlaylist{"EscapedName", "Rock &#38; Roll", {105, 103, 7}, {kCafeZwei, "", kStillePath}},
        FixturePlaylist{"AccentedNameAsBytes", "M\xC3\xBCsli", {100000}, {kGrossPath}},
        // No item array: not the items of the playlist after it.
        FixturePlaylist{"WithoutItemArray", "Ohne Titel", {}, {}},
        FixturePlaylist{"SameTrackTwice", "Doppelt", {101, 104, 101}, {kKaeseEins, kKaeseZwei, kKaeseEins}},
        FixturePlaylist{"EmptyItemArray", "Leere Liste", {}, {}}),
    [](const testing::TestParamInfo<FixturePlaylist> &row) { return std::string(row.param.name); });

TEST_F(LibraryTest, UnknownPlaylistStopsWithMessage)
{
    const std::string path = fixture();
    struct Case
    {
        std::string name;
        std::string message;
    };
    // The names are compared whole and as raw bytes: "Urlau" is only the beginning of an existing
    // name, and "Rock & Roll" is the decoded form of one that is escaped in the file. The bytes 84
    // and 93 are the German quotation marks in Windows-1252.
    for (const Case &c :
         {Case{"Gibt es nicht", "Playliste \x84Gibt es nicht\x93 nicht gefunden"},
          Case{"", "Playliste \x84\x93 nicht gefunden"}, Case{"Urlau", "Playliste \x84Urlau\x93 nicht gefunden"},
          Case{"Rock & Roll", "Playliste \x84Rock & Roll\x93 nicht gefunden"}}) {
        try {
            ResolvePlaylist(path, c.name);
            // Unlike FAIL, ADD_FAILURE does not leave the function, so the remaining names are
            // still tried.
            ADD_FAILURE() << "no error for " << c.name;
        } catch (const ESyncError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(LibraryTest, FileWithoutTracksMarkerIsNoLibrary)
{
    // Empty, not XML, and a marker with a small t. None of them holds a playlist either, so the
    // message also shows that the missing Tracks marker is reported ahead of the missing playlist.
    for (const std::string &text :
         {std::string(""), std::string("kein XML\n"), std::string("\t<key>tracks</key>\n\t<dict>\n\t</dict>\n")}) {
        const std::string path = install(text);
        try {
            ResolvePlaylist(path, "Urlaub");
            ADD_FAILURE() << "no error for " << text;
        } catch (const ESyncError &e) {
            EXPECT_EQ(e.message(), "C:\\lib.xml ist keine iTunes-Mediathek");
        }
    }
}

TEST_F(LibraryTest, MissingOrUnnamedLibraryFile)
{
    try {
        ResolvePlaylist("C:\\fehlt.xml", "Urlaub");
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.message(), "Datei nicht gefunden");
    }
    try {
        ResolvePlaylist("", "Urlaub");
        FAIL() << "no error";
    } catch (const EInOutError &e) {
        // The same code as for ListPlaylists with an empty name, so both functions report an
        // unnamed file alike.
        EXPECT_EQ(e.code(), 3);
        EXPECT_EQ(e.message(), "Ung\xFCltiger Dateiname");
    }
}

// ---- ResolvePlaylist: the line forms ----

TEST_F(LibraryTest, ShortAndLongIdsAndOneCharacterLocation)
{
    LibraryText lib;
    // Each track is an id and the part of its location after the fixed prefix. The one-character
    // "x" is the shortest text here that still gives a non-empty path.
    lib.tracks = {{"7", "x"}, {"1", "C:/a.mp3"}, {"100000", "C:/Ordner/b.mp3"}};
    lib.playlists = {{"P", std::vector<std::string>{"100000", "7", "1"}}};
    const std::vector<std::string> lines = lib.lines();
    // The track key line of id 7 is 14 characters long.
    ASSERT_NE(std::find(lines.begin(), lines.end(), "\t\t<key>7</key>"), lines.end());
    // Two tabs, five characters of opening tag, one digit and six of closing tag make 14, the
    // length a reader must still accept as a track key line.
    EXPECT_EQ(std::string("\t\t<key>7</key>").size(), 14u);
    const auto entries = ResolvePlaylist(install(lib.text()), "P");
    // The result follows the playlist, 100000, 7, 1, and not the order of the tracks in the file.
    EXPECT_EQ(idsOf(entries), (std::vector<int>{100000, 7, 1}));
    EXPECT_EQ(pathsOf(entries), (std::vector<std::string>{"C:\\Ordner\\b.mp3", "x", "C:\\a.mp3"}));
}

TEST_F(LibraryTest, LocationTextTakenAtFixedPositions)
{
    // The 17 characters after "<string>" are skipped whatever they are, and the
    // text never holds a character of the closing tag.
    const std::string text = "\t<key>Tracks</key>\n\t<dict>\n"
                             "\t\t<key>1</key>\n\t\t<dict>\n"
                             "\t\t\t<key>Location</key><string>ftp://exampl.org/C:/x.mp3</string>\n"
                             "\t\t</dict>\n"
                             "\t\t<key>2</key>\n\t\t<dict>\n"
                             "\t\t\t<key>Location</key><string>file://localhost/</string>\n"
                             "\t\t</dict>\n"
                             "\t</dict>\n"
                             "\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
                             "\t\t\t<key>Name</key><string>P</string>\n\t\t\t<array>\n"
                             "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>1</integer>\n\t\t\t\t</dict>\n"
                             "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>2</integer>\n\t\t\t\t</dict>\n"
                             "\t\t\t</array>\n\t\t</dict>\n\t</array>\n";
    const auto entries = ResolvePlaylist(install(text), "P");
    // Both prefixes in the text are 17 characters long. After the first, "C:/x.mp3" is left and
    // becomes a backslash path; after the second nothing is left, so the path is empty rather than
    // a piece of the closing tag.
    EXPECT_EQ(pathsOf(entries), (std::vector<std::string>{"C:\\x.mp3", ""}));
}

TEST_F(LibraryTest, LocationKeyCaseCounts)
{
    LibraryText lib;
    lib.tracks = {{"1", std::nullopt}, {"2", "C:/zwei.mp3"}};
    lib.playlists = {{"P", std::vector<std::string>{"1", "2"}}};
    std::string text = lib.text();
    // Track 1 gets a Location line in small letters: not a Location line.
    const std::string anchor = "<key>Name</key><string>Titel 1</string>\n";
    text.insert(text.find(anchor) + anchor.size(),
                "\t\t\t<key>location</key><string>file://localhost/C:/eins.mp3</string>\n");
    const auto entries = ResolvePlaylist(install(text), "P");
    // The empty first path shows two things: the line in small letters was not accepted, and the
    // search for track 1 did not run on into the location of track 2.
    EXPECT_EQ(pathsOf(entries), (std::vector<std::string>{"", "C:\\zwei.mp3"}));
}

TEST_F(LibraryTest, LaterTrackOfOneIdCounts)
{
    struct Case
    {
        const char *name;
        // Nothing here means that the track is listed without a Location line.
        std::optional<std::string> first;
        std::optional<std::string> second;
        std::string path;
    };
    for (const Case &c : {Case{"BothWithLocation", "C:/alt.mp3", "C:/neu.mp3", "C:\\neu.mp3"},
                          // The later track has no file: the entry is empty, not the earlier track's path.
                          Case{"LaterWithoutLocation", "C:/alt.mp3", std::nullopt, ""},
                          Case{"EarlierWithoutLocation", std::nullopt, "C:/neu.mp3", "C:\\neu.mp3"}}) {
        LibraryText lib;
        // Track 6 between them keeps its own location.
        lib.tracks = {{"5", c.first}, {"6", "C:/sechs.mp3"}, {"5", c.second}};
        lib.playlists = {{"P", std::vector<std::string>{"5", "6"}}};
        EXPECT_EQ(pathsOf(ResolvePlaylist(install(lib.text()), "P")),
                  (std::vector<std::string>{c.path, "C:\\sechs.mp3"}))
            << c.name;
    }
}

TEST_F(LibraryTest, EveryIdThatConvertsIsStored)
{
    LibraryText lib;
    // Zero, a negative id, the largest 32-bit signed value and a hexadecimal id in the Pascal
    // notation with a dollar sign are all valid keys.
    lib.tracks = {{"0", "C:/null.mp3"},        {"-5", "C:/minus.mp3"},     {"2147483647", "C:/max.mp3"},
                  {"1048581", "C:/dicht.mp3"}, {"3000000", "C:/weit.mp3"}, {"$1F", "C:/hex.mp3"},
                  {"100001", "C:/gross.mp3"}};
    // Item 31 has to find the track written as "$1F", since 1F hexadecimal is 31: ids are compared
    // as numbers, not as text. Item 6 has no track and gives an empty path without an error.
    lib.playlists = {
        {"P", std::vector<std::string>{"3000000", "-5", "0", "2147483647", "31", "1048581", "100001", "6"}}};
    const auto entries = ResolvePlaylist(install(lib.text()), "P");
    EXPECT_EQ(pathsOf(entries),
              (std::vector<std::string>{"C:\\weit.mp3", "C:\\minus.mp3", "C:\\null.mp3", "C:\\max.mp3", "C:\\hex.mp3",
                                        "C:\\dicht.mp3", "C:\\gross.mp3", ""}));
}

TEST_F(LibraryTest, IdsJustBeyondTheDirectTableStayFound)
{
    // The first id lies just past what the table addresses directly after one
    // track; the second, a little lower, widens the table over the first.
    LibraryText lib;
    lib.tracks = {{"1048580", "C:/erst.mp3"},
                  {"1048583", "C:/dann.mp3"},
                  {"1048590", "C:/alt.mp3"},
                  {"1048590", "C:/neu.mp3"},
                  {"1048577", "C:/klein.mp3"}};
    // 1048590 is listed twice and must give the later file. 1048579 lies between ids that exist
    // but has no track itself, so its path must be empty and not that of a neighbour.
    lib.playlists = {{"P", std::vector<std::string>{"1048580", "1048583", "1048590", "1048577", "1048579"}}};
    const auto entries = ResolvePlaylist(install(lib.text()), "P");
    EXPECT_EQ(pathsOf(entries),
              (std::vector<std::string>{"C:\\erst.mp3", "C:\\dann.mp3", "C:\\neu.mp3", "C:\\klein.mp3", ""}));
}

TEST_F(LibraryTest, ManyTracksAndItems)
{
    LibraryText lib;
    std::vector<std::string> items;
    // Track ids are the multiples of 3 up to 36000, so two of three numbers are gaps. The items
    // run backwards: the first item is 36000 and the last is 3.
    for (int id = 1; id <= 12000; ++id) {
        lib.tracks.push_back({std::to_string(id * 3), "C:/M/" + std::to_string(id) + ".mp3"});
        items.push_back(std::to_string((12001 - id) * 3));
    }
    lib.playlists = {{"Gross", items}};
    const auto entries = ResolvePlaylist(install(lib.text()), "Gross");
    ASSERT_EQ(entries.size(), 12000u);
    EXPECT_EQ(entries.front().path, "C:\\M\\12000.mp3");
    // The entry at index i belongs to file number 12000 - i, so index 10500 gives 1500.
    EXPECT_EQ(entries[10500].path, "C:\\M\\1500.mp3");
    EXPECT_EQ(entries.back().path, "C:\\M\\1.mp3");
}

// Every line of the tracks and items in turn made to end where the text file's
// read block ends, by a comment line of varied length at the top: each
// line is used before the next block is read into its place.
TEST_F(LibraryTest, LinesEndingAtReadBlockBoundary)
{
    constexpr std::size_t kBlock = TextFile::kSmallestReadBlockBytes; // the block of every fixture file here
    LibraryText lib;
    lib.tracks = {{"1", "C:/a%20b.mp3"}, {"2", "C:/c.mp3"}, {"3", std::nullopt}, {"4", "C:/d.mp3"}};
    // Playlist Q stands before P, so the boundary also falls on lines of a playlist that has to be
    // passed over.
    lib.playlists = {{"Q", std::vector<std::string>{"2"}}, {"P", std::vector<std::string>{"4", "3", "1", "2"}}};
    const std::vector<std::string> expected = {"C:\\d.mp3", "", "C:\\a b.mp3", "C:\\c.mp3"};
    std::vector<std::string> lines = lib.lines();
    // A placeholder comment as the second line; replacing it with a longer one moves the lines
    // behind it without changing what they mean.
    lines.insert(lines.begin() + 1, "<!---->");

    // Holds for each line the offset just after its line end, measured with the placeholder still
    // empty.
    std::vector<std::size_t> ends;
    std::size_t offset = 0;
    for (const std::string &line : lines)
        ends.push_back(offset += line.size() + 1);
    const auto first = std::find(lines.begin(), lines.end(), "\t<key>Tracks</key>") - lines.begin();
    // With a single tab this is the end of the array of playlists; the item arrays are closed by
    // lines with three tabs.
    const auto last = std::find(lines.begin(), lines.end(), "\t</array>") - lines.begin();
    ASSERT_LT(last, static_cast<std::ptrdiff_t>(lines.size()));
    for (auto k = static_cast<std::size_t>(first); k <= static_cast<std::size_t>(last); ++k) {
        std::vector<std::string> padded = lines;
        // Each dash moves the later lines by one byte, so kBlock - ends[k] dashes bring the end of
        // line k to kBlock. A line ending at offset 300, for example, needs kBlock - 300 dashes.
        // This presumes that the unpadded text up to line k fits in one block.
        padded[1] = "<!--" + std::string(kBlock - ends[k], '-') + "-->";
        const std::string text = LibraryText::join(padded);
        // Checks that line k together with its line end really fills the last bytes of the first
        // block, so the entries are not compared on a wrongly padded file.
        ASSERT_EQ(text.substr(kBlock - padded[k].size() - 1, padded[k].size() + 1), padded[k] + "\n");
        const auto entries = ResolvePlaylist(install(text), "P");
        ASSERT_EQ(pathsOf(entries), expected) << "line ending at the block: " << padded[k];
    }
}

TEST_F(LibraryTest, IdThatIsNoNumberStops)
{
    struct Case
    {
        std::string trackKey;
        std::string item;
        std::string message;
    };
    // In the first case the track key is at fault, in the other two the item. The bad key "abc"
    // stops the resolution even though the playlist asks for track 1.
    for (const Case &c : {Case{"abc", "1", "'abc' ist kein g\xFCltiger Integerwert"},
                          Case{"1", "1x", "'1x' ist kein g\xFCltiger Integerwert"},
                          Case{"1", "", "'' ist kein g\xFCltiger Integerwert"}}) {
        LibraryText lib;
        lib.tracks = {{c.trackKey, "C:/a.mp3"}};
        lib.playlists = {{"P", std::vector<std::string>{c.item}}};
        try {
            ResolvePlaylist(install(lib.text()), "P");
            ADD_FAILURE() << "no error for " << c.trackKey << " / " << c.item;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST_F(LibraryTest, OnlyLocationsOfThePlaylistAreDecoded)
{
    LibraryText lib;
    lib.tracks = {{"1", "C:/kaputt%zz.mp3"}, {"2", "C:/gut.mp3"}};
    lib.playlists = {{"Gut", std::vector<std::string>{"2"}}, {"Kaputt", std::vector<std::string>{"2", "1"}}};
    const std::string path = install(lib.text());
    // Track 1 has an invalid escape, but "Gut" does not contain it, so a damaged location
    // elsewhere in the library does not stop this playlist.
    EXPECT_EQ(pathsOf(ResolvePlaylist(path, "Gut")), (std::vector<std::string>{"C:\\gut.mp3"}));
    try {
        ResolvePlaylist(path, "Kaputt");
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        // The two characters after the percent sign are converted as a hexadecimal number in
        // Pascal notation, so "%zz" shows up in the message as "$zz".
        EXPECT_EQ(e.message(), "'$zz' ist kein g\xFCltiger Integerwert");
    }
}

TEST_F(LibraryTest, EscapedSlashBecomesBackslash)
{
    LibraryText lib;
    lib.tracks = {{"1", "C:/a%2Fb.mp3"}};
    lib.playlists = {{"P", std::vector<std::string>{"1"}}};
    // "%2F" stands for a slash, and a slash that comes from an escape is turned into a backslash
    // just like one written plainly: "a%2Fb" ends as "a\b".
    EXPECT_EQ(pathsOf(ResolvePlaylist(install(lib.text()), "P")), (std::vector<std::string>{"C:\\a\\b.mp3"}));
}

TEST_F(LibraryTest, EmptyTracksSection)
{
    LibraryText lib;
    lib.playlists = {{"P", std::vector<std::string>{"1"}}};
    const auto entries = ResolvePlaylist(install(lib.text()), "P");
    // The item keeps its entry although the library has no tracks at all; it is not dropped, only
    // its path is empty.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].path, "");
}

// Files cut off somewhere: every search ends at the end of the file.
TEST_F(LibraryTest, CutOffFilesEndWithoutHang)
{
    LibraryText lib;
    lib.tracks = {{"1", "C:/a.mp3"}, {"2", std::nullopt}};
    lib.playlists = {{"P", std::vector<std::string>{"1", "2"}}};
    const std::vector<std::string> lines = lib.lines();
    std::size_t nameLine = 0;
    std::size_t arrayClose = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Finds the name line of P and, below, the line that closes its item array; these two
        // lines divide the cut files into the three outcomes checked further down.
        if (lines[i].find("<string>P</string>") != std::string::npos)
            nameLine = i;
        if (lines[i] == "\t\t\t</array>")
            arrayClose = i;
    }
    // Both lines have to be found and stand in this order, otherwise the bounds checked below
    // would mean nothing.
    ASSERT_GT(nameLine, 0u);
    ASSERT_GT(arrayClose, nameLine);
    // `keep` is the number of lines left, so line i is present only if keep is greater than i. The
    // complete file is not part of the loop.
    for (std::size_t keep = 0; keep < lines.size(); ++keep) {
        const std::vector<std::string> head(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(keep));
        for (const std::string &lineEnd : {std::string("\n"), std::string("")}) {
            std::string text = LibraryText::join(head);
            // The joined text ends with a line end; for the second variant it is taken off, so the
            // last line kept ends with the file itself.
            if (lineEnd.empty() && !text.empty())
                text.pop_back();
            const std::string path = install(text);
            SCOPED_TRACE("lines kept: " + std::to_string(keep) + (lineEnd.empty() ? " without last line end" : ""));
            try {
                const auto entries = ResolvePlaylist(path, "P");
                // Only a file that holds the whole item array gives entries.
                EXPECT_GT(keep, arrayClose);
                EXPECT_EQ(pathsOf(entries), (std::vector<std::string>{"C:\\a.mp3", ""}));
            } catch (const ESyncError &) {
                // Without the name line the file is either no library or has no playlist P. Both
                // give an ESyncError, so keep can be at most nameLine.
                EXPECT_LE(keep, nameLine);
            } catch (const EInOutError &e) {
                // Cut inside the chosen playlist.
                EXPECT_EQ(e.code(), 100);
                // The name line is present but the closing line of the item array is not, so the
                // file ends while items are still being looked for. That is an error and not a
                // shortened list of entries.
                EXPECT_GT(keep, nameLine);
                EXPECT_LE(keep, arrayClose);
            }
        }
    }
}

} // namespace
