// The size of each entry's file as the library records it: read from the
// track's Size line within its own dictionary, 0 where the track has none or
// its text is no plain number, on LF and CR LF libraries, with the vector
// search and the search by memchr, wherever a read block ends.
#include "engine/libraryreader.h"
#include "itunesplugs_testlib.h"
#include "winapi/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

std::vector<std::uint64_t> sizesOf(const std::vector<PlaylistEntry> &entries)
{
    std::vector<std::uint64_t> out;
    for (const PlaylistEntry &e : entries)
        out.push_back(e.librarySize);
    return out;
}

std::vector<std::string> pathsOf(const std::vector<PlaylistEntry> &entries)
{
    std::vector<std::string> out;
    for (const PlaylistEntry &e : entries)
        out.push_back(e.path);
    return out;
}

// The vector search (where the processor has it) or the search by memchr.
struct SearchBy
{
    explicit SearchBy(bool vectors) { engine::useVectorSearch(vectors); }
    ~SearchBy() { engine::useVectorSearch(true); }
    SearchBy(const SearchBy &) = delete;
    SearchBy &operator=(const SearchBy &) = delete;
};

class LibrarySizeTest : public testing::TestWithParam<bool>
{
protected:
    LibrarySizeTest() { pc = world.mapDrive('C'); }
    const SearchBy searchBy{GetParam()};

    std::vector<PlaylistEntry> resolve(const std::string &text, const std::string &playlist = "P")
    {
        TempWorld::writeFile(pc / "lib.xml", text);
        return ResolvePlaylist("C:\\lib.xml", playlist);
    }

    TempWorld world;
    fs::path pc;
};

// One track of interest (id 2) between others, the playlist naming all.
struct SizeCase
{
    const char *name;
    std::optional<std::string> size; // the Size line's value; nothing: no Size line
    bool afterLocation;              // the Size line after the Location line
    bool hasLocation;
    std::uint64_t expected;
};

TEST_P(LibrarySizeTest, SizeOfEachTrack)
{
    const std::vector<SizeCase> cases = {
        {"Plain", "5439873", false, true, 5439873},
        {"Zero", "0", false, true, 0},
        {"LeadingZeros", "007", false, true, 7},
        {"Largest", "18446744073709551615", false, true, UINT64_MAX},
        {"BeyondLargest", "18446744073709551616", false, true, 0},
        {"TwentyOneDigits", "100000000000000000000", false, true, 0},
        {"Absent", std::nullopt, false, true, 0},
        {"Negative", "-5", false, true, 0},
        {"Plus", "+5", false, true, 0},
        {"Letters", "12ab", false, true, 0},
        {"Space", " 12", false, true, 0},
        {"Fraction", "1.5", false, true, 0},
        {"Empty", "", false, true, 0},
        {"AfterLocation", "4711", true, true, 4711},
        {"WithoutLocation", "4096", false, false, 4096},
    };
    for (const char *lineEnd : {"\n", "\r\n"}) {
        for (const SizeCase &c : cases) {
            LibraryText lib;
            lib.tracks = {{"1", "C:/eins.mp3"},
                          {"2", c.hasLocation ? std::optional<std::string>("C:/zwei.mp3") : std::nullopt},
                          {"3", "C:/drei.mp3"}};
            lib.sizes = {{"1", "111"}, {"3", "333"}};
            if (c.size)
                (c.afterLocation ? lib.sizesAfterLocation : lib.sizes)["2"] = *c.size;
            lib.playlists = {{"P", std::vector<std::string>{"3", "2", "1"}}};
            const auto entries = resolve(lib.text(lineEnd));
            const std::string context = std::string(c.name) + (std::string(lineEnd).size() == 2 ? " CR LF" : " LF");
            EXPECT_EQ(sizesOf(entries), (std::vector<std::uint64_t>{333, c.expected, 111})) << context;
            EXPECT_EQ(pathsOf(entries),
                      (std::vector<std::string>{"C:\\drei.mp3", c.hasLocation ? "C:\\zwei.mp3" : "", "C:\\eins.mp3"}))
                << context;
        }
    }
}

// A track without a Size keeps 0 whatever comes before or after it: the
// search of each track ends at its own closing line, also for a track that has
// neither Size nor Location. An id listed twice takes the size of its last
// listing (none here), as it takes its location; an item without a track has 0.
TEST_P(LibrarySizeTest, NoSizeLandsOnAnotherTrack)
{
    LibraryText lib;
    lib.tracks = {{"1", "C:/a.mp3"}, {"2", "C:/b.mp3"}, {"3", std::nullopt}, {"4", "C:/d.mp3"},
                  {"5", "C:/e.mp3"}, {"6", "C:/f.mp3"}, {"5", "C:/e2.mp3"}, {"7", "C:/g.mp3"}};
    lib.sizes = {{"1", "10"}, {"4", "40"}, {"6", "60"}};
    lib.sizesAfterLocation = {{"7", "70"}};
    lib.playlists = {{"P", std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "99"}}};
    for (const char *lineEnd : {"\n", "\r\n"}) {
        std::string text = lib.text(lineEnd);
        // The first listing of 5 has a Size, the second none.
        const std::string firstFive = std::string("<key>Location</key><string>file://localhost/C:/e.mp3</string>") + lineEnd;
        const std::size_t at = text.find(firstFive);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + firstFive.size(), std::string("\t\t\t<key>Size</key><integer>50</integer>") + lineEnd);
        const auto entries = resolve(text);
        const bool crlf = std::string(lineEnd).size() == 2;
        EXPECT_EQ(sizesOf(entries), (std::vector<std::uint64_t>{10, 0, 0, 40, 0, 60, 70, 0})) << "CR LF: " << crlf;
        EXPECT_EQ(pathsOf(entries), (std::vector<std::string>{"C:\\a.mp3", "C:\\b.mp3", "", "C:\\d.mp3", "C:\\e2.mp3",
                                                               "C:\\f.mp3", "C:\\g.mp3", ""}))
            << "CR LF: " << crlf;
    }
}

// Every line of the tracks split by the end of the first read block: each
// entry keeps its own size and path.
TEST_P(LibrarySizeTest, SizeLinesSplitByTheEndOfAReadBlock)
{
    constexpr std::size_t kBlock = TextFile::kSmallestReadBlockBytes;
    LibraryText lib;
    lib.tracks = {{"1", "C:/a.mp3"}, {"2", "C:/b.mp3"}, {"3", std::nullopt}, {"4", "C:/d.mp3"}};
    lib.sizes = {{"1", "1234567"}, {"3", "333"}};
    lib.sizesAfterLocation = {{"4", "44"}};
    lib.playlists = {{"P", std::vector<std::string>{"4", "3", "2", "1"}}};
    const std::vector<std::uint64_t> expectedSizes = {44, 333, 0, 1234567};
    const std::vector<std::string> expectedPaths = {"C:\\d.mp3", "", "C:\\b.mp3", "C:\\a.mp3"};

    std::vector<std::string> lines = lib.lines();
    lines.insert(lines.begin() + 1, "<!---->");
    const auto first = static_cast<std::size_t>(std::find(lines.begin(), lines.end(), "\t<key>Tracks</key>") - lines.begin());
    const auto last = static_cast<std::size_t>(std::find(lines.begin(), lines.end(), "\t<key>Playlists</key>") - lines.begin());
    ASSERT_LT(last, lines.size());
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        for (std::size_t k = first; k < last; ++k) {
            for (std::size_t into = 1; into < lines[k].size() + lineEnd.size(); into += 3) {
                // The comment after the first line pads the text so that the
                // first block ends `into` bytes into line k.
                std::size_t start = 0;
                for (std::size_t i = 0; i < k; ++i)
                    start += (i == 1 ? 7 : lines[i].size()) + lineEnd.size();
                std::vector<std::string> padded = lines;
                padded[1] = "<!--" + std::string(kBlock - into - start, '-') + "-->";
                const auto entries = resolve(LibraryText::join(padded, lineEnd));
                ASSERT_EQ(sizesOf(entries), expectedSizes) << "line " << lines[k] << " split after " << into;
                ASSERT_EQ(pathsOf(entries), expectedPaths) << "line " << lines[k] << " split after " << into;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Search, LibrarySizeTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &p) { return p.param ? "Vectors" : "Memchr"; });

// The search for the first of three markers finds what three plain searches
// find, at every length and place, the earliest of several at one place.
TEST(MarkerSearchTest, FirstOfThreeFindsWhatPlainSearchesFind)
{
    for (const bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vectors" : "memchr");
        const SearchBy searchBy(vectors);
        const std::vector<std::string> texts = {"<key>Size</key>", "<key>Location</key>", "</dict>", "<key>S", "S"};
        const std::string alphabet = "<>/dickeySzLoaton\t";
        std::mt19937 random(22);
        for (std::size_t t = 0; t < texts.size(); ++t) {
            const std::string &ta = texts[t];
            const std::string &tb = texts[(t + 1) % texts.size()];
            const std::string &tc = texts[(t + 2) % texts.size()];
            const engine::Marker a(ta), b(tb), c(tc);
            for (int round = 0; round < 600; ++round) {
                const std::size_t size = static_cast<std::size_t>(random() % 200);
                std::string bytes(size, ' ');
                for (char &ch : bytes)
                    ch = random() % 3 == 0 ? alphabet[random() % alphabet.size()] : 'x';
                // One or two of the markers, whole or less their last byte, at random places.
                for (const std::string *m : {&ta, &tb, &tc}) {
                    if (random() % 3 == 0 || size < m->size())
                        continue;
                    const std::size_t length = random() % 4 == 0 ? m->size() - 1 : m->size();
                    const std::size_t at = random() % 5 == 0 ? size - m->size() : random() % (size - m->size() + 1);
                    bytes.replace(at, length, m->substr(0, length));
                }
                const std::string_view view(bytes);
                const std::size_t atA = view.find(ta), atB = view.find(tb), atC = view.find(tc);
                const std::size_t expected = std::min({atA, atB, atC});
                int which = 7;
                ASSERT_EQ(engine::Marker::firstOfThree(view, a, b, c, which), expected) << "\"" << bytes << "\"";
                const int expectedWhich = expected == std::string_view::npos ? -1
                                          : expected == atA                  ? 0
                                          : expected == atB                  ? 1
                                                                             : 2;
                ASSERT_EQ(which, expectedWhich) << "\"" << bytes << "\"";
            }
        }
        int which = 7;
        EXPECT_EQ(engine::Marker::firstOfThree("x</dict>", engine::Marker(""), engine::Marker("y"),
                                               engine::Marker("</dict>"), which),
                  1u);
        EXPECT_EQ(which, 2);
    }
}

// The sizes of the small library file, LF and CR LF: the track without a
// Location keeps its size; the others are those of the test world's files.
TEST(LibrarySizeFixtureTest, EntriesCarryTheSizesOfTheLibrary)
{
    TempWorld world;
    const fs::path pc = world.mapDrive('C');
    const std::string text = TempWorld::readFile(testData("library-small.xml"));
    for (const bool crlf : {false, true}) {
        TempWorld::writeFile(pc / "lib.xml", crlf ? withCrLf(text) : text);
        EXPECT_EQ(sizesOf(ResolvePlaylist("C:\\lib.xml", "Mediathek")),
                  (std::vector<std::uint64_t>{10, 7, 4194304, 10, 4, 6, 5}))
            << "CR LF: " << crlf;
        EXPECT_EQ(sizesOf(ResolvePlaylist("C:\\lib.xml", "Urlaub 2")), (std::vector<std::uint64_t>{7, 4}))
            << "CR LF: " << crlf;
    }
}

} // namespace
