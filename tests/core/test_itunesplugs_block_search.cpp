// The resolution looks for its markers in whole read blocks at once. These
// tests put markers where a block search could see something else than the
// line-by-line reading: split by the end of a read block, split by a lone CR,
// on one line with the stop of their search; and they look ids up after the
// storage of the locations has grown over several chunks.
#include "engine/libraryreader.h"
#include "itunesplugs_testlib.h"
#include "winapi/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace testlib;
namespace fs = std::filesystem;

constexpr std::size_t kBlock = TextFile::kSmallestReadBlockBytes; // the block of every fixture file here

std::vector<std::string> pathsOf(const std::vector<PlaylistEntry> &entries)
{
    std::vector<std::string> out;
    for (const PlaylistEntry &e : entries)
        out.push_back(e.path);
    return out;
}

// The vector search (where the processor has it) or the search by memchr
// that every other processor takes, for the life of the object.
struct SearchBy
{
    explicit SearchBy(bool vectors) { engine::useVectorSearch(vectors); }
    ~SearchBy() { engine::useVectorSearch(true); }
    SearchBy(const SearchBy &) = delete;
    SearchBy &operator=(const SearchBy &) = delete;
};

// Each test runs with both searches.
class BlockSearchTest : public testing::TestWithParam<bool>
{
protected:
    BlockSearchTest() { pc = world.mapDrive('C'); }
    const SearchBy searchBy{GetParam()};

    std::vector<std::string> resolve(const std::string &text, const std::string &playlist = "P")
    {
        TempWorld::writeFile(pc / "lib.xml", text);
        return pathsOf(ResolvePlaylist("C:\\lib.xml", playlist));
    }

    TempWorld world;
    fs::path pc;
};

// Tracks with and without a Location, an earlier playlist of the same items
// and a playlist without items before the chosen one.
LibraryText smallLibrary()
{
    LibraryText lib;
    lib.tracks = {{"1", "C:/a%20b.mp3"}, {"2", "C:/c.mp3"}, {"3", std::nullopt}, {"4", "C:/d.mp3"}};
    lib.playlists = {{"Q", std::vector<std::string>{"2"}},
                     {"Leer", std::nullopt},
                     {"P", std::vector<std::string>{"4", "3", "1", "2"}}};
    return lib;
}
const std::vector<std::string> kSmallExpected = {"C:\\d.mp3", "", "C:\\a b.mp3", "C:\\c.mp3"};

// The text with a comment line after the first line, padded so that the end of
// the first read block falls `into` bytes into line k.
std::string splitAt(std::vector<std::string> lines, std::size_t k, std::size_t into, const std::string &lineEnd)
{
    lines.insert(lines.begin() + 1, "<!---->");
    ++k;
    std::size_t start = 0;
    for (std::size_t i = 0; i < k; ++i)
        start += lines[i].size() + lineEnd.size();
    lines[1] = "<!--" + std::string(kBlock - into - start, '-') + "-->";
    return LibraryText::join(lines, lineEnd);
}

// Every line from the Tracks marker to the end of the chosen playlist split by
// the end of the first read block: in its middle, and before its last byte or
// (with CR LF) between its CR and its LF.
TEST_P(BlockSearchTest, MarkerLinesSplitByTheEndOfAReadBlock)
{
    const std::vector<std::string> lines = smallLibrary().lines();
    const auto first = static_cast<std::size_t>(std::find(lines.begin(), lines.end(), "\t<key>Tracks</key>")
                                                - lines.begin());
    const auto last = static_cast<std::size_t>(std::find(lines.begin(), lines.end(), "\t</array>") - lines.begin());
    ASSERT_LT(last, lines.size());
    for (const std::string lineEnd : {"\n", "\r\n"}) {
        for (std::size_t k = first; k <= last; ++k) {
            const std::size_t length = lines[k].size();
            std::vector<std::size_t> splits = {length / 2, length - 1};
            if (lineEnd.size() == 2)
                splits = {length / 2, length + 1}; // the CR last in the block, its LF first in the next
            for (const std::size_t into : splits) {
                if (into == 0 || into > length + lineEnd.size() - 1)
                    continue;
                const std::string text = splitAt(lines, k, into, lineEnd);
                ASSERT_EQ(resolve(text), kSmallExpected)
                    << "line " << lines[k] << " split after " << into << " bytes, CR LF: " << (lineEnd.size() == 2);
            }
        }
    }
}

// A CR not followed by LF is dropped from its line, so a marker split by one
// still counts: in the first block, and as the last byte of a block with the
// rest of the marker in the next.
TEST_P(BlockSearchTest, MarkersSplitByALoneCr)
{
    struct Case
    {
        const char *name;
        std::string line;    // a line of the library
        std::size_t crAfter; // bytes of the line before the CR put into it
    };
    const std::vector<Case> cases = {
        {"TracksMarker", "\t<key>Tracks</key>", 9},
        {"LocationKey", "\t\t\t<key>Location</key><string>file://localhost/C:/d.mp3</string>", 12},
        {"LocationText", "\t\t\t<key>Location</key><string>file://localhost/C:/a%20b.mp3</string>", 50},
        {"DictCloseOfTrackWithoutLocation", "\t\t</dict>", 5},
        {"NameLine", "\t\t\t<key>Name</key><string>P</string>", 28},
        {"ArrayOpen", "\t\t\t<array>", 6},
        {"ArrayClose", "\t\t\t</array>", 8},
    };
    for (const Case &c : cases) {
        std::vector<std::string> lines = smallLibrary().lines();
        // The chosen line: for the closing line, the one of track 3 (no Location);
        // for ArrayOpen/ArrayClose, the chosen playlist's.
        std::size_t k = lines.size();
        if (std::string(c.name) == "DictCloseOfTrackWithoutLocation") {
            k = static_cast<std::size_t>(std::find(lines.begin(), lines.end(), "\t\t<key>3</key>") - lines.begin());
            k = static_cast<std::size_t>(std::find(lines.begin() + static_cast<std::ptrdiff_t>(k), lines.end(), c.line)
                                         - lines.begin());
        } else if (std::string(c.name).rfind("Array", 0) == 0) {
            const auto name = std::find(lines.begin(), lines.end(), "\t\t\t<key>Name</key><string>P</string>");
            k = static_cast<std::size_t>(std::find(name, lines.end(), c.line) - lines.begin());
        } else {
            k = static_cast<std::size_t>(std::find(lines.begin(), lines.end(), c.line) - lines.begin());
        }
        ASSERT_LT(k, lines.size()) << c.name;
        lines[k].insert(c.crAfter, "\r");
        // In the first block, among lines without CR.
        EXPECT_EQ(resolve(LibraryText::join(lines)), kSmallExpected) << c.name << " in the first block";
        // The CR the last byte of the first block.
        EXPECT_EQ(resolve(splitAt(lines, k, c.crAfter + 1, "\n")), kSmallExpected) << c.name << " at the block end";
        // The CR the first byte of the second block.
        EXPECT_EQ(resolve(splitAt(lines, k, c.crAfter, "\n")), kSmallExpected) << c.name << " after the block end";
    }
}

// A line that holds the Location key after a closing tag: the search for the
// Location, which ends at a closing line, tests each line for the Location
// first, so this line is the track's Location line; the search for the
// track's end then stops at the same line. The text comes from fixed positions.
TEST_P(BlockSearchTest, LocationAndStopOnOneLine)
{
    const std::string both = "\t\t\t</dict><key>Location</key><string>file://localhost/C:/sieben.mp3</string>";
    std::string text = "<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n"
                       "\t\t<key>7</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>7</integer>\n"
                       + both
                       + "\n"
                         "\t\t<key>8</key>\n\t\t<dict>\n"
                         "\t\t\t<key>Location</key><string>file://localhost/C:/acht.mp3</string>\n\t\t</dict>\n"
                         "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
                         "\t\t\t<key>Name</key><string>P</string>\n\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n"
                         "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>7</integer>\n\t\t\t\t</dict>\n"
                         "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>8</integer>\n\t\t\t\t</dict>\n"
                         "\t\t\t</array>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n";
    std::string seven = both.substr(47, both.size() - 56);
    std::replace(seven.begin(), seven.end(), '/', '\\');
    ASSERT_EQ(seven, "alhost\\C:\\sieben.mp3");
    EXPECT_EQ(resolve(text), (std::vector<std::string>{seven, "C:\\acht.mp3"}));
}

// Minimal tracks: key line, opening line, Location line, closing line.
std::string tracksLibrary(const std::vector<std::pair<int, std::string>> &tracks, const std::vector<int> &items)
{
    std::string text = "<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n";
    for (const auto &[id, location] : tracks) {
        text += "\t\t<key>" + std::to_string(id) + "</key>\n\t\t<dict>\n";
        text += "\t\t\t<key>Location</key><string>file://localhost/" + location + "</string>\n\t\t</dict>\n";
    }
    text += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n\t\t\t<key>Name</key><string>P</string>\n"
            "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
    for (const int id : items)
        text += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" + std::to_string(id)
                + "</integer>\n\t\t\t\t</dict>\n";
    text += "\t\t\t</array>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n";
    return text;
}

// More tracks than one chunk of (id, text) pairs holds and more location text
// than one chunk of texts, one location longer than a chunk; ids found in every
// chunk, stored in rising order, in falling order, and with an id stored twice
// far apart (the later text counts).
TEST_P(BlockSearchTest, IdsFoundAfterTheStorageGrows)
{
    constexpr int kTracks = 140000;
    const std::string giant = "C:/" + std::string((std::size_t(5) << 19), 'g') + ".mp3"; // 2.5 MiB
    std::vector<std::pair<int, std::string>> tracks;
    for (int n = 1; n <= kTracks; ++n) {
        std::string location = "C:/n/" + std::to_string(n);
        if (n % 1000 == 0)
            location += std::string(900, 'w'); // long texts spread over the library
        tracks.emplace_back(n * 2, location + ".mp3");
    }
    tracks[70000].second = giant;
    const std::vector<int> wanted = {2, 4, 2000, 140000, 140002, 262142, 262144, 262146, 262148, 279998, 280000, 3, 0};
    auto expected = [&](const std::vector<std::pair<int, std::string>> &stored) {
        std::vector<std::string> out;
        for (const int id : wanted) {
            std::string path;
            for (const auto &[storedId, location] : stored) {
                if (storedId == id)
                    path = location; // the last one stored counts
            }
            std::replace(path.begin(), path.end(), '/', '\\');
            out.push_back(path);
        }
        return out;
    };

    const auto rising = resolve(tracksLibrary(tracks, wanted));
    ASSERT_EQ(rising, expected(tracks));
    EXPECT_EQ(rising[4].size(), giant.size());

    std::vector<std::pair<int, std::string>> falling(tracks.rbegin(), tracks.rend());
    falling.emplace_back(262146, "C:/spaeter.mp3");
    falling.emplace_back(4, "C:/zuletzt.mp3");
    const auto found = resolve(tracksLibrary(falling, wanted));
    ASSERT_EQ(found, expected(falling));
    EXPECT_EQ(found[1], "C:\\zuletzt.mp3");
    EXPECT_EQ(found[7], "C:\\spaeter.mp3");

    // Rising ids with one id stored again at the end.
    std::vector<std::pair<int, std::string>> again = tracks;
    again.emplace_back(140000, "C:/nochmal.mp3");
    const auto overwritten = resolve(tracksLibrary(again, wanted));
    ASSERT_EQ(overwritten, expected(again));
    EXPECT_EQ(overwritten[3], "C:\\nochmal.mp3");
}

// The marker search compares two bytes of a marker at many places at once and
// goes place by place near the end of the bytes: it must find what a plain
// search finds, at every length of the bytes and every place, also where the
// two bytes match and the rest does not, and for two markers at once (the
// first where both start at one place).
INSTANTIATE_TEST_SUITE_P(Search, BlockSearchTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool> &p) { return p.param ? "Vectors" : "Memchr"; });

TEST(MarkerSearchTest, FindsWhatAPlainSearchFinds)
{
    for (const bool vectors : {true, false}) {
        SCOPED_TRACE(vectors ? "vectors" : "memchr");
        const SearchBy searchBy(vectors);
        const std::vector<std::string> texts = {
            "</dict>", "<key>Location</key>", "<key>Name</key><string>", "<array>", "a", "<key>Playlists</key>", "Lo"};
        // Bytes of the markers and near misses ("</date>", "<dict>", "Lc"), so that
        // the probe bytes often match without the marker.
        const std::string alphabet = "<>/dicLoaNPmkey\t";
        std::mt19937 random(14);
        for (std::size_t t = 0; t < texts.size(); ++t) {
            const engine::Marker marker(texts[t]);
            const engine::Marker other(texts[(t + 1) % texts.size()]);
            for (int round = 0; round < 400; ++round) {
                const std::size_t size = static_cast<std::size_t>(random() % 180);
                std::string bytes(size, ' ');
                for (char &c : bytes)
                    c = random() % 3 == 0 ? alphabet[random() % alphabet.size()] : 'x';
                // The marker, or a part of it, at a random place, sometimes at the very end.
                if (size >= texts[t].size() && round % 2 == 0) {
                    const std::size_t at = round % 8 == 0 ? size - texts[t].size()
                                                          : random() % (size - texts[t].size() + 1);
                    const std::size_t length = round % 6 == 0 ? texts[t].size() - 1 : texts[t].size();
                    bytes.replace(at, length, texts[t].substr(0, length));
                }
                const std::string_view view(bytes);
                const std::size_t expected = view.find(texts[t]);
                ASSERT_EQ(marker.firstIn(view), expected) << texts[t] << " in \"" << bytes << "\"";
                const std::size_t otherAt = view.find(texts[(t + 1) % texts.size()]);
                bool isSecond = true;
                const std::size_t either = engine::Marker::firstOfTwo(view, marker, other, isSecond);
                ASSERT_EQ(either, std::min(expected, otherAt)) << texts[t] << " or the other in \"" << bytes << "\"";
                if (either != std::string_view::npos) {
                    EXPECT_EQ(isSecond, expected != either) << bytes;
                }
            }
        }
        // An empty marker is found nowhere.
        const engine::Marker empty("");
        EXPECT_EQ(empty.firstIn("abc"), std::string_view::npos);
        bool isSecond = false;
        EXPECT_EQ(engine::Marker::firstOfTwo("x</dict>", empty, engine::Marker("</dict>"), isSecond), 1u);
        EXPECT_TRUE(isSecond);
    }
}

} // namespace
