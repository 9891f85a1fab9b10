// Library files that are cut off, binary, oversized or malformed. A sync run
// either stops with an error of the tool's own before anything on the player
// changes, or gives exactly the player a good file gives; the listing stops
// with an error or gives the names a reader of the file can see.
#include "itunesplugs_testlib.h"

#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

const std::vector<std::string> kAllNames = {"Mediathek",    "Urlaub",     "Urlaub 2", "urlaub",      "Rock &#38; Roll",
                                            "M\xC3\xBCsli", "Ohne Titel", "Doppelt",  "Leere Liste", "Urlaub"};

std::string fixtureText()
{
    return TempWorld::readFile(testData("library-small.xml"));
}

std::string replaced(std::string text, const std::string &pattern, const std::string &by)
{
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + by.size()))
        text.replace(at, pattern.size(), by);
    return text;
}

std::string convertError(const std::string &text)
{
    return "'" + text + "' ist kein g\xFCltiger Integerwert";
}

// Seeded bytes of every value, with NUL, lone CR and (when allowed) LF more
// frequent than the rest. `banned` never occurs.
std::string randomBytes(std::uint32_t seed, std::size_t size, bool lineEnds, char banned = '\n')
{
    std::mt19937 gen(seed);
    std::string out;
    out.reserve(size);
    while (out.size() < size) {
        const unsigned pick = gen() % 16;
        char c = pick == 0 ? '\0' : pick == 1 ? '\r' : pick == 2 ? '\n' : static_cast<char>(gen() & 0xFF);
        if ((c == '\n' && !lineEnds) || c == banned)
            c = 'x';
        out += c;
    }
    return out;
}

// The player as an earlier run of "Urlaub 2" left it, with a file of the user's.
std::string playerBefore()
{
    return Tree()
        .file(".index.dat", indexOf({kStrasse, kCafe}))
        .dir("Musik")
        .file("Musik/" + kCafeDisk, "cafe")
        .file("Musik/Eigenes.mp3", "eigenes")
        .file("Musik/" + kStrasseDisk, "strasse")
        .str();
}

// After a run of the fixture's "Urlaub" on that player.
std::string urlaubOverPlayerBefore()
{
    return playerAfterUrlaub().file("Musik/Eigenes.mp3", "eigenes").str();
}

// After a run of a playlist that holds one file of the given name and bytes.
std::string playerAfterOne(const std::string &diskName, const std::string &indexName, const std::string &bytes)
{
    return Tree()
        .file(".index.dat", indexOf({indexName}))
        .dir("Musik")
        .file("Musik/Eigenes.mp3", "eigenes")
        .file("Musik/" + diskName, bytes)
        .str();
}

class HostileLibraryTest : public SyncTest
{
protected:
    HostileLibraryTest()
    {
        resetPlayer();
        // Sources whose names hold what a malformed escape may leave in a path.
        TempWorld::writeFile(w.pc / "Musik" / "Rest%4", "rest-prozent-4");
        TempWorld::writeFile(w.pc / "Musik" / "Rest%", "rest-prozent");
        TempWorld::writeFile(w.pc / "Musik" / "Rest&#38", "rest-referenz");
    }

    void resetPlayer()
    {
        for (const fs::directory_entry &e : fs::directory_iterator(w.player))
            fs::remove_all(e.path());
        TempWorld::writeFile(w.player / ".index.dat", indexOf({kStrasse, kCafe}));
        TempWorld::writeFile(w.player / "Musik" / pathOfUtf8(kStrasseDisk), "strasse");
        TempWorld::writeFile(w.player / "Musik" / pathOfUtf8(kCafeDisk), "cafe");
        TempWorld::writeFile(w.player / "Musik" / "Eigenes.mp3", "eigenes");
        ASSERT_EQ(w.snapshot(), playerBefore());
    }

    struct Outcome
    {
        bool ok = false;
        std::string error;
        SyncReport report;
    };

    Outcome run(const std::string &library, const std::string &playlist)
    {
        Outcome out;
        try {
            out.report = SyncPlaylist(library, "E:", playlist, "Musik\\");
            out.ok = true;
        } catch (const EMelodropError &e) {
            out.error = e.message();
        }
        return out;
    }

    struct Listing
    {
        std::vector<std::string> names;
        std::string error;
    };

    static Listing list(const std::string &library)
    {
        RecordingList names;
        Listing out;
        try {
            ListPlaylists(library, names);
        } catch (const EMelodropError &e) {
            out.error = e.message();
            EXPECT_FALSE(out.error.empty());
        }
        out.names = names.names;
        return out;
    }
};

// ---- Cut-off files ----

// The places where a cut file ends, as offsets into the whole text.
class CutPlan
{
public:
    explicit CutPlan(const std::string &text) : m_text(text) { }

    // After every LF in [from, to).
    CutPlan &afterEachLineEnd(std::size_t from, std::size_t to)
    {
        for (std::size_t at = from; at < to && at < m_text.size(); ++at) {
            if (m_text[at] == '\n')
                m_cuts.insert(at + 1);
        }
        return *this;
    }
    // Before a line end, between its CR and its LF, and after it, in [from, to).
    CutPlan &aroundEachLineEnd(std::size_t from, std::size_t to)
    {
        for (std::size_t at = from; at < to && at < m_text.size(); ++at) {
            if (m_text[at] == '\n' || m_text[at] == '\r') {
                m_cuts.insert(at);
                m_cuts.insert(at + 1);
            }
        }
        return *this;
    }
    // Every byte of the line that holds `at`, its line end and the first two
    // bytes of the next line.
    CutPlan &everyByteOfLine(std::size_t at)
    {
        const std::size_t start = m_text.rfind('\n', at) == std::string::npos ? 0 : m_text.rfind('\n', at) + 1;
        const std::size_t end = std::min(m_text.find('\n', at) + 3, m_text.size());
        for (std::size_t cut = start; cut <= end; ++cut)
            m_cuts.insert(cut);
        return *this;
    }
    CutPlan &everyByte(std::size_t from, std::size_t to)
    {
        for (std::size_t cut = from; cut <= to && cut <= m_text.size(); ++cut)
            m_cuts.insert(cut);
        return *this;
    }
    // Longest first, so that one file can be shortened from cut to cut.
    std::vector<std::size_t> descending() const { return {m_cuts.rbegin(), m_cuts.rend()}; }

private:
    const std::string &m_text;
    std::set<std::size_t> m_cuts;
};

// The offset just past the line end of the line that holds `at`.
std::size_t nextLineStart(const std::string &text, std::size_t at)
{
    return std::min(text.find('\n', at) + 1, text.size());
}

struct CutCase
{
    const char *name;
    std::string playlist;
    bool crLf;
};

void PrintTo(const CutCase &c, std::ostream *os)
{
    *os << c.name;
}

class CutSyncTest : public HostileLibraryTest, public testing::WithParamInterface<CutCase>
{
};

// Every line end up to the line after the chosen playlist's items (with CR LF,
// only from its name line on), every byte of its last item and of the closing
// line of its items, and some line ends beyond, where the run has stopped
// reading.
TEST_P(CutSyncTest, ErrorWithPlayerUnchangedOrWholeFileResult)
{
    const CutCase &c = GetParam();
    const std::string text = c.crLf ? withCrLf(fixtureText()) : fixtureText();

    const Outcome whole = run(w.installLibrary(text, "ganz.xml"), c.playlist);
    ASSERT_TRUE(whole.ok) << whole.error;
    const std::string wholePlayer = w.snapshot();
    ASSERT_NE(wholePlayer, playerBefore());
    resetPlayer();

    const std::string tracksMarker = "<key>Tracks</key>";
    const std::size_t tracksEnd = text.find(tracksMarker) + tracksMarker.size();
    const std::size_t nameLine = text.find("<key>Name</key><string>" + c.playlist + "</string>",
                                           text.find("<key>Playlists</key>"));
    ASSERT_NE(nameLine, std::string::npos);
    const std::size_t arrayClose = text.find("</array>", nameLine);
    // The start of the last item's opening line: the items are alike, so the
    // last one stands for all.
    const std::size_t lastItem = text.rfind("<dict>", arrayClose) - 4;
    // The run reads nothing after the closing tag of the chosen playlist's
    // items: a file cut after it cannot be told from the whole file.
    const std::size_t arrayEnd = arrayClose + std::string("</array>").size();
    const std::size_t regionEnd = nextLineStart(text, nextLineStart(text, arrayClose));

    CutPlan plan(text);
    if (c.crLf)
        plan.aroundEachLineEnd(nameLine, regionEnd);
    else
        plan.afterEachLineEnd(0, regionEnd)
            .aroundEachLineEnd(nameLine, nextLineStart(text, nameLine))
            .everyByte(lastItem, regionEnd);
    for (std::size_t line = regionEnd, k = 0; line < text.size(); line = nextLineStart(text, line), ++k) {
        if (k % 16 == 0)
            plan.everyByte(line, line);
    }
    plan.everyByte(text.size(), text.size());

    const fs::path file = w.pc / "iTunes" / "kurz.xml";
    const std::string library = w.installLibrary(text, "kurz.xml");
    int errors = 0;
    int successes = 0;
    for (const std::size_t cut : plan.descending()) {
        SCOPED_TRACE("file cut after " + std::to_string(cut) + " of " + std::to_string(text.size()) + " bytes");
        fs::resize_file(file, cut);
        const Outcome o = run(library, c.playlist);
        if (o.ok) {
            ++successes;
            EXPECT_EQ(w.snapshot(), wholePlayer);
            EXPECT_EQ(o.report.entryCount, whole.report.entryCount);
            EXPECT_EQ(o.report.notCopied, whole.report.notCopied);
            resetPlayer();
        } else {
            ++errors;
            EXPECT_FALSE(o.error.empty());
            EXPECT_EQ(w.snapshot(), playerBefore());
            if (cut < tracksEnd) {
                EXPECT_EQ(o.error, "C:\\iTunes\\kurz.xml ist keine iTunes-Mediathek");
            }
        }
        if (cut >= arrayEnd) {
            EXPECT_TRUE(o.ok) << o.error;
        }
        if (HasFailure())
            break;
    }
    EXPECT_GT(errors, 0);
    EXPECT_GT(successes, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixture, CutSyncTest,
                         testing::Values(CutCase{"Urlaub", "Urlaub", false}, CutCase{"DoppeltCrLf", "Doppelt", true}),
                         [](const testing::TestParamInfo<CutCase> &row) { return std::string(row.param.name); });

// The listing of a cut file: without the whole Playlists marker an error and
// no names; else the names of the playlist name lines after the marker that
// are not the last line of the file, which are the first names of the whole
// file. Cut after every line end, and at every byte of the marker line and of
// each name line.
TEST_F(HostileLibraryTest, CutListingGivesLeadingNames)
{
    for (const bool crLf : {false, true}) {
        const std::string text = crLf ? withCrLf(fixtureText()) : fixtureText();
        const std::string marker = "<key>Playlists</key>";
        const std::size_t markerAt = text.find(marker);
        const std::size_t markerEnd = markerAt + marker.size();
        // The offset just past each playlist name line's LF.
        std::vector<std::size_t> nameLineEnds;
        CutPlan plan(text);
        for (std::size_t at = text.find("<key>Name</key><string>", markerEnd); at != std::string::npos;
             at = text.find("<key>Name</key><string>", at + 1)) {
            nameLineEnds.push_back(nextLineStart(text, at));
            if (crLf)
                plan.aroundEachLineEnd(at, nextLineStart(text, at));
            else
                plan.everyByteOfLine(at);
        }
        ASSERT_EQ(nameLineEnds.size(), kAllNames.size());
        if (crLf)
            plan.aroundEachLineEnd(markerAt, nextLineStart(text, markerAt));
        else
            plan.afterEachLineEnd(0, text.size()).everyByteOfLine(markerAt);

        const fs::path file = w.pc / "iTunes" / "kurz.xml";
        const std::string library = w.installLibrary(text, "kurz.xml");
        for (const std::size_t cut : plan.descending()) {
            SCOPED_TRACE(std::string(crLf ? "CR LF" : "LF") + " file cut after " + std::to_string(cut) + " bytes");
            fs::resize_file(file, cut);
            const Listing got = list(library);
            if (cut < markerEnd) {
                EXPECT_EQ(got.error, "C:\\iTunes\\kurz.xml enth\xE4lt keine Playlisten");
                EXPECT_TRUE(got.names.empty());
            } else {
                // A name line counts when a line follows it, that is a byte after its LF.
                std::size_t count = 0;
                while (count < nameLineEnds.size() && nameLineEnds[count] < cut)
                    ++count;
                EXPECT_EQ(got.error, "");
                EXPECT_EQ(got.names, std::vector<std::string>(kAllNames.begin(),
                                                              kAllNames.begin() + static_cast<std::ptrdiff_t>(count)));
            }
            if (HasFailure())
                return;
        }
    }
}

// ---- Files that are no library, or a library with hostile lines ----

struct HostileCase
{
    const char *name;
    std::function<std::string()> text; // the library file
    std::string playlist;
    // The run's error; "%s" stands for the library's path, "*" for any error.
    // Empty: the run succeeds and leaves `player`.
    std::string syncError;
    std::function<std::string()> player;
    std::string listError; // "%s" stands for the library's path; empty: no error
    std::vector<std::string> names;
};

void PrintTo(const HostileCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostileFileTest : public HostileLibraryTest, public testing::WithParamInterface<HostileCase>
{
};

TEST_P(HostileFileTest, ClearErrorOrCorrectResult)
{
    const HostileCase &c = GetParam();
    const std::string file = std::string(c.name) + ".xml";
    const std::string library = w.installLibrary(c.text(), file);
    const std::string path = "C:\\iTunes\\" + file;

    const Outcome o = run(library, c.playlist);
    if (c.syncError.empty()) {
        ASSERT_TRUE(o.ok) << o.error;
        EXPECT_EQ(w.snapshot(), c.player());
    } else {
        ASSERT_FALSE(o.ok) << "the run succeeded";
        EXPECT_FALSE(o.error.empty());
        if (c.syncError != "*") {
            EXPECT_EQ(o.error, replaced(c.syncError, "%s", path));
        }
        EXPECT_EQ(w.snapshot(), playerBefore());
    }

    const Listing got = list(library);
    EXPECT_EQ(got.error, replaced(c.listError, "%s", path));
    EXPECT_EQ(got.names, c.names);
}

const char kNotALibrary[] = "%s ist keine iTunes-Mediathek";
const char kNoPlaylists[] = "%s enth\xE4lt keine Playlisten";
const char kUrlaubNotFound[] = "Playliste \x84Urlaub\x93 nicht gefunden";
constexpr std::size_t kTenMegabytes = std::size_t(10) << 20;

// A library with an empty playlist and then the playlist "P" of the given
// items, over tracks with the given key texts and locations.
std::function<std::string()> onePlaylist(std::vector<LibraryText::Track> tracks, std::vector<std::string> items)
{
    return [=] {
        LibraryText lib;
        lib.tracks = tracks;
        lib.playlists = {{"Vorher", std::vector<std::string>{}}, {"P", items}};
        return lib.text();
    };
}

// A library whose track 7 has the given location, in the playlist "P".
std::function<std::string()> stilleAt(const std::string &location)
{
    return onePlaylist({{"7", location}}, {"7"});
}

const std::vector<std::string> kOnePlaylistNames = {"Vorher", "P"};

// The fixture with bytes that hold no "<" on lines of their own where the
// readers pass over every line: before the Tracks marker, inside a track's
// dictionary before its Location line, inside a playlist's dictionary before
// its items, and after the last line.
std::string fixtureWithJunk()
{
    std::string text = fixtureText();
    auto insertAfter = [&](const std::string &line, std::uint32_t seed) {
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        text.insert(at + line.size(), randomBytes(seed, 3000, true, '<') + "\n");
    };
    insertAfter("<dict>\n", 11);
    insertAfter("\t\t\t<key>Kind</key><string>MPEG audio file</string>\n", 12);
    insertAfter("\t\t\t<key>Playlist ID</key><integer>206</integer>\n", 13);
    return text + randomBytes(14, 3000, true, '<');
}

// The fixture with a CR put at a seeded place into every line: a CR before an
// LF makes a CR LF, any other one is left out of the line.
std::string fixtureWithLoneCrs()
{
    const std::string text = fixtureText();
    std::mt19937 gen(5);
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start) + 1;
        const std::size_t at = start + gen() % (end - start);
        out += text.substr(start, at - start) + "\r" + text.substr(at, end - at);
        start = end;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFileTest,
    testing::Values(
        HostileCase{
            "OneRandomByte", [] { return randomBytes(1, 1, true); }, "Urlaub", kNotALibrary, {}, kNoPlaylists, {}},
        HostileCase{
            "RandomBytes64", [] { return randomBytes(2, 64, true); }, "Urlaub", kNotALibrary, {}, kNoPlaylists, {}},
        HostileCase{
            "RandomBytes4K", [] { return randomBytes(3, 4096, true); }, "Urlaub", kNotALibrary, {}, kNoPlaylists, {}},
        // Over one read block of the text files.
        HostileCase{"RandomBytesOverOneMegabyte",
                    [] { return randomBytes(4, (std::size_t(1) << 20) + 3, true); },
                    "Urlaub",
                    kNotALibrary,
                    {},
                    kNoPlaylists,
                    {}},
        HostileCase{"RandomBytesWithoutLineEnd",
                    [] { return randomBytes(5, 70000, false); },
                    "Urlaub",
                    kNotALibrary,
                    {},
                    kNoPlaylists,
                    {}},
        // Garbage where the tracks and where the chosen playlist's items should be.
        HostileCase{"GarbageAfterTracksMarker",
                    [] {
                        return fixtureText().substr(0, fixtureText().find("\t\t<key>101</key>"))
                               + randomBytes(6, 20000, true);
                    },
                    "Urlaub",
                    "*",
                    {},
                    kNoPlaylists,
                    {}},
        HostileCase{"GarbageInsideItems",
                    [] {
                        const std::string text = fixtureText();
                        const std::size_t name = text.find("<string>Urlaub</string>",
                                                           text.find("<key>Playlists</key>"));
                        return text.substr(0, text.find("<array>", name) + 8) + randomBytes(7, 20000, true);
                    },
                    "Urlaub",
                    "*",
                    {},
                    "",
                    {"Mediathek", "Urlaub"}},
        HostileCase{"BinaryJunkInLinesPassedOver", fixtureWithJunk, "Urlaub", "", urlaubOverPlayerBefore, "",
                    kAllNames},

        // One line of 10 MB.
        HostileCase{"TenMegabyteLineWithoutLineEnd",
                    [] {
                        const std::string piece = randomBytes(8, std::size_t(1) << 16, false);
                        std::string text;
                        while (text.size() < kTenMegabytes)
                            text += piece;
                        return text;
                    },
                    "Urlaub",
                    kNotALibrary,
                    {},
                    kNoPlaylists,
                    {}},
        HostileCase{"TenMegabyteLineEndingInTracksMarker",
                    [] { return std::string(kTenMegabytes, 'x') + "<key>Tracks</key>"; },
                    "Urlaub",
                    kUrlaubNotFound,
                    {},
                    kNoPlaylists,
                    {}},
        HostileCase{"TenMegabyteLineEndingInPlaylistsMarker",
                    [] { return std::string(kTenMegabytes, 'x') + "<key>Playlists</key>"; },
                    "Urlaub",
                    kNotALibrary,
                    {},
                    "",
                    {}},
        HostileCase{"FixtureThenTenMegabyteLine", [] { return fixtureText() + std::string(kTenMegabytes, 'x'); },
                    "Urlaub", "", urlaubOverPlayerBefore, "", kAllNames},
        HostileCase{"TenMegabyteLineInsideTrack",
                    [] {
                        std::string text = fixtureText();
                        const std::string artist = "\t\t\t<key>Artist</key><string>Testband</string>\n";
                        return text.replace(text.find(artist), artist.size(),
                                            "\t\t\t<key>Comments</key><string>" + std::string(kTenMegabytes, 'c')
                                                + "</string>\n");
                    },
                    "Urlaub", "", urlaubOverPlayerBefore, "", kAllNames},

        // A CR not followed by LF ends no line: a file with CR alone is one line,
        // the Playlists marker line, after which nothing is left to read.
        HostileCase{"CrOnlyLineEnds",
                    [] { return replaced(fixtureText(), "\n", "\r"); },
                    "Urlaub",
                    kUrlaubNotFound,
                    {},
                    "",
                    {}},
        HostileCase{"LoneCrInEveryLine", fixtureWithLoneCrs, "Urlaub", "", urlaubOverPlayerBefore, "", kAllNames},

        // Track ids of 20 digits: too large for an integer, even where a
        // conversion that wraps around would land on an id of the library.
        HostileCase{"TwentyDigitTrackKey",
                    [] { return replaced(fixtureText(), "\t\t<key>102</key>", "\t\t<key>12345678901234567890</key>"); },
                    "Urlaub",
                    convertError("12345678901234567890"),
                    {},
                    "",
                    kAllNames},
        HostileCase{"TwentyDigitTrackKeyWrappingTo7",
                    onePlaylist({{"18446744073709551623", "C:/Musik/Stille.mp3"}}, {"7"}),
                    "P",
                    convertError("18446744073709551623"),
                    {},
                    "",
                    kOnePlaylistNames},
        HostileCase{"TwentyDigitItem",
                    onePlaylist({{"7", "C:/Musik/Stille.mp3"}}, {"7", "12345678901234567890"}),
                    "P",
                    convertError("12345678901234567890"),
                    {},
                    "",
                    kOnePlaylistNames},
        HostileCase{"TwentyDigitItemWrappingTo7",
                    onePlaylist({{"7", "C:/Musik/Stille.mp3"}}, {"18446744073709551623"}),
                    "P",
                    convertError("18446744073709551623"),
                    {},
                    "",
                    kOnePlaylistNames},
        HostileCase{"ItemWrappingTo7In32Bits",
                    onePlaylist({{"7", "C:/Musik/Stille.mp3"}}, {"4294967303"}),
                    "P",
                    convertError("4294967303"),
                    {},
                    "",
                    kOnePlaylistNames},
        // Leading zeros make a long text, not a large number.
        HostileCase{"TwentyDigitTrackKeyWithLeadingZeros",
                    onePlaylist({{"00000000000000000007", "C:/Musik/Stille.mp3"}}, {"7"}), "P", "",
                    [] { return playerAfterOne(kStille, kStille, "stille"); }, "", kOnePlaylistNames},
        HostileCase{"TwentyDigitItemWithLeadingZeros",
                    onePlaylist({{"7", "C:/Musik/Stille.mp3"}}, {"00000000000000000007"}), "P", "",
                    [] { return playerAfterOne(kStille, kStille, "stille"); }, "", kOnePlaylistNames},

        // Malformed escapes in a location.
        HostileCase{
            "PercentNotHex", stilleAt("C:/Musik/Stille%ZZ.mp3"), "P", convertError("$ZZ"), {}, "", kOnePlaylistNames},
        HostileCase{"PercentOneHexDigit",
                    stilleAt("C:/Musik/Stille%4.mp3"),
                    "P",
                    convertError("$4."),
                    {},
                    "",
                    kOnePlaylistNames},
        HostileCase{
            "PercentPercent", stilleAt("C:/Musik/Stille%%41.mp3"), "P", convertError("$%4"), {}, "", kOnePlaylistNames},
        HostileCase{"ReferenceNotDecimal",
                    stilleAt("C:/Musik/Stille&#xy;.mp3"),
                    "P",
                    convertError("xy"),
                    {},
                    "",
                    kOnePlaylistNames},
        // Too short to be an escape at the end of the text: kept as it stands.
        HostileCase{"PercentOneHexDigitAtEnd", stilleAt("C:/Musik/Rest%4"), "P", "",
                    [] { return playerAfterOne("Rest%4", "Rest%4", "rest-prozent-4"); }, "", kOnePlaylistNames},
        HostileCase{"PercentAtEnd", stilleAt("C:/Musik/Rest%"), "P", "",
                    [] { return playerAfterOne("Rest%", "Rest%", "rest-prozent"); }, "", kOnePlaylistNames},
        HostileCase{"ReferenceWithoutSemicolonAtEnd", stilleAt("C:/Musik/Rest&#38"), "P", "",
                    [] { return playerAfterOne("Rest&#38", "Rest&#38", "rest-referenz"); }, "", kOnePlaylistNames}),
    [](const testing::TestParamInfo<HostileCase> &row) { return std::string(row.param.name); });

// Escapes that decode to a line end or a NUL give a name that the player index
// reads back as other names, or that the file calls see cut short. Whatever
// becomes of such an entry, the files the user put into the folder stay, on a
// player that was never synchronised and after the next run.
struct ControlCase
{
    const char *name;
    std::string location;
};

void PrintTo(const ControlCase &c, std::ostream *os)
{
    *os << c.name << " (" << c.location << ")";
}

class ControlCharacterNameTest : public HostileLibraryTest, public testing::WithParamInterface<ControlCase>
{
};

TEST_P(ControlCharacterNameTest, UserFilesStay)
{
    for (const fs::directory_entry &e : fs::directory_iterator(w.player))
        fs::remove_all(e.path());
    const std::vector<std::pair<std::string, std::string>> own = {
        {"a", "eigen-a"}, {"b.mp3", "eigen-b"}, {"ab.mp3", "eigen-ab"}, {kStille, "eigene Stille"}};
    for (const auto &[name, bytes] : own)
        TempWorld::writeFile(w.player / "Musik" / name, bytes);
    LibraryText lib;
    lib.tracks = {{"7", GetParam().location}, {"8", "C:/Musik/Gro%C3%9F%20&#38;%20Klein.mp3"}};
    lib.playlists = {{"P", std::vector<std::string>{"8", "7"}}, {"Leer", std::vector<std::string>{}}};
    const std::string library = w.installLibrary(lib.text(), "steuer.xml");

    for (const char *playlist : {"P", "Leer"}) {
        SCOPED_TRACE(std::string("after a run of ") + playlist);
        try {
            SyncPlaylist(library, "E:", playlist, "Musik\\");
        } catch (const EMelodropError &e) {
            EXPECT_FALSE(e.message().empty());
        }
        for (const auto &[name, bytes] : own) {
            ASSERT_TRUE(fs::exists(w.player / "Musik" / name)) << name << " was deleted";
            EXPECT_EQ(TempWorld::readFile(w.player / "Musik" / name), bytes) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlCharacterNameTest,
                         testing::Values(ControlCase{"PercentLineFeed", "C:/Musik/a%0Ab.mp3"},
                                         ControlCase{"ReferenceLineFeed", "C:/Musik/a&#10;b.mp3"},
                                         ControlCase{"PercentCarriageReturn", "C:/Musik/a%0Db.mp3"},
                                         ControlCase{"ReferenceCarriageReturn", "C:/Musik/a&#13;b.mp3"},
                                         ControlCase{"TrailingCarriageReturn", "C:/Musik/ab.mp3%0D"},
                                         ControlCase{"CarriageReturnLineFeed", "C:/Musik/a%0D%0Ab.mp3"},
                                         ControlCase{"PercentNul", "C:/Musik/Stille.mp3%00.txt"},
                                         ControlCase{"ReferenceNul", "C:/Musik/Stille.mp3&#00;.txt"}),
                         [](const testing::TestParamInfo<ControlCase> &row) { return std::string(row.param.name); });

} // namespace
