// The one-pass path of a Location text gives exactly what DecodeLocation and
// ReplaceAll give, with the same flag for characters outside Windows-1252 and
// the same error for escapes that are no numbers; and the two spellings of a
// path with such characters.
#include "common/cp1252.h"
#include "engine/texthelpers.h"
#include "iTunesPlugs.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

struct Outcome
{
    bool failed = false;
    std::string path;
    bool outside = false;
};

Outcome twoPasses(const std::string &location)
{
    Outcome o;
    try {
        o.path = ReplaceAll(DecodeLocation(location, o.outside), "/", "\\");
    } catch (const EConvertError &) {
        o.failed = true;
    }
    return o;
}

Outcome onePass(const std::string &location)
{
    Outcome o;
    try {
        o.path = engine::pathOfLocation(location, o.outside);
    } catch (const EConvertError &) {
        o.failed = true;
    }
    return o;
}

void expectSame(const std::string &location)
{
    const Outcome expected = twoPasses(location);
    const Outcome got = onePass(location);
    EXPECT_EQ(got.failed, expected.failed) << '"' << location << '"';
    EXPECT_EQ(got.path, expected.path) << '"' << location << '"';
    EXPECT_EQ(got.outside, expected.outside) << '"' << location << '"';
}

TEST(LocationPathTest, SameAsDecodeLocationAndReplaceAll)
{
    struct Case
    {
        const char *name;
        std::string location;
        std::string path; // what both give; empty for an error
    };
    const std::vector<Case> cases = {
        {"Plain", "file://localhost/C:/Musik/a.mp3", "file:\\\\localhost\\C:\\Musik\\a.mp3"},
        {"Space", "C:/Meine%20Musik/a.mp3", "C:\\Meine Musik\\a.mp3"},
        {"AccentedLetter", "C:/J%C3%BCrgen/%C3%84rger.mp3", "C:\\J\xFCrgen\\\xC4rger.mp3"},
        {"ThreeByteCharacter", "C:/a%E2%80%93b.mp3",
         "C:\\a\x96"
         "b.mp3"},
        {"OutsideCp1252KeepsItsBytes", "C:/%E2%82%AC%F0%9F%98%80.mp3", "C:\\\x80\xF0\x9F\x98\x80.mp3"},
        {"EscapedSlash", "C:/a%2Fb.mp3", "C:\\a\\b.mp3"},
        {"EntityAmpersand", "C:/Rock%20&#38;%20Pop/a.mp3", "C:\\Rock & Pop\\a.mp3"},
        {"EntitySlash", "C:/a&#47;b", "C:\\a\\b"},
        {"AmpersandWithoutEntity", "C:/a&b/c&", "C:\\a&b\\c&"},
        {"AmpersandHashNearEnd", "C:/a&#3", "C:\\a&#3"},
        {"LowerCaseEscapes", "C:/j%c3%bcrgen", "C:\\j\xC3\xBCrgen"},
        {"LeadWithoutContinuation", "C:/%C3%28x", "C:\\\xC3(x"},
        {"LeadBeforeLead", "C:/%C3%C3%A4", "C:\\\xC3\xE4"},
        {"OverlongLead", "C:/%C0%AF", "C:\\\xC0\xAF"},
        {"PercentAtEnd", "C:/a%", "C:\\a%"},
        {"PercentAndOneDigitAtEnd", "C:/a%4", "C:\\a%4"},
        {"PercentWithoutDigits", "C:/a%zz", ""},
        {"EntityWithoutDigits", "C:/a&#xy;b", ""},
        {"PercentBeforeEscape", "C:/%%C3%A4x", ""}, // the second pass meets "%" and "\xE4x"
        {"EntityAroundAnEscape", "C:/&#4%C3%A4;x", ""},
        {"Empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome expected = twoPasses(c.location);
        if (c.path.empty() && !c.location.empty())
            EXPECT_TRUE(expected.failed);
        else
            EXPECT_EQ(expected.path, c.path);
        expectSame(c.location);
    }
}

TEST(LocationPathTest, SameOnRandomTextsOfEscapesAndEntities)
{
    // Texts made of the pieces whose order the two passes read differently if
    // anywhere: escapes, parts of escapes and of entities, slashes.
    const std::vector<std::string> pieces = {"%",   "%C3", "%A4", "%E2", "%80", "%93", "%F0",   "%9F",   "%98", "%2F",
                                             "%c3", "%a4", "%4",  "%zz", "&",   "&#",  "&#38;", "&#47;", "#",   ";",
                                             "3",   "8",   "/",   "a",   "C",   "%C",  "%25",   "%26",   "%23"};
    std::mt19937 random(20261216);
    for (int round = 0; round < 20000; ++round) {
        std::string location;
        const int count = static_cast<int>(random() % 8);
        for (int k = 0; k < count; ++k)
            location += pieces[random() % pieces.size()];
        expectSame(location);
        if (HasFailure())
            break;
    }
}

// A path holds no more room than a copy of its text, whatever share of the
// location its escapes and entities were: every entry of a playlist keeps
// one. Locations shorter and longer than the buffer the path is made in.
TEST(LocationPathTest, ThePathTakesTheRoomOfItsText)
{
    struct Case
    {
        const char *name;
        std::string location;
    };
    std::string escapes = "C:/";
    for (int i = 0; i < 40; ++i)
        escapes += "J%C3%BCrgen%20&#38;%20";
    const std::vector<Case> cases = {
        {"Plain", "C:/Users/Musik/iTunes/iTunes Media/Music/Band/Album/01 Titel.mp3"},
        {"Escapes", "C:/Users/J%C3%BCrgen/Music/iTunes/iTunes%20Media/Music/Die%20%C3%84rzte/01%20Zu%20sp%C3%A4t.mp3"},
        {"Entities", "C:/Musik/Rock%20&#38;%20Pop/Simon%20&#38;%20Garfunkel/01%20The%20Boxer.mp3"},
        {"OutsideCp1252", "C:/Musik/Dvo%C5%99%C3%A1k/Symfonie%20%C4%8D.%209%20e%20moll/01%20Adagio.mp3"},
        {"LongerThanTheBuffer", escapes + std::string(1500, 'x') + ".mp3"},
        {"OnlyEscapesLongerThanTheBuffer", escapes + escapes + escapes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectSame(c.location);
        bool outside = false;
        const std::string path = engine::pathOfLocation(c.location, outside);
        const std::string copy(path);
        EXPECT_EQ(path.capacity(), copy.capacity());
    }
}

struct Spellings
{
    bool failed = false;
    std::string path;
    std::string exactPath;
};

Spellings spellingsOf(const std::string &location)
{
    Spellings s;
    try {
        engine::outsideCp1252Paths(location, s.path, s.exactPath);
    } catch (const EConvertError &) {
        s.failed = true;
    }
    return s;
}

TEST(OutsideCp1252PathsTest, UnderscoreForEachCharacterAndTheExactUtf8)
{
    struct Case
    {
        const char *name;
        std::string location;
        std::string path;
        std::string exactPath;
    };
    const std::vector<Case> cases = {
        {"Japanese", "C:/Musik/%E7%AB%B9%E5%86%85_%E3%81%BE%E3%82%8A%E3%82%84.mp3", "C:\\Musik\\______.mp3",
         "C:\\Musik\\\xE7\xAB\xB9\xE5\x86\x85_\xE3\x81\xBE\xE3\x82\x8A\xE3\x82\x84.mp3"},
        {"FourByteCharacter", "C:/%F0%9F%8E%B5.mp3", "C:\\_.mp3", "C:\\\xF0\x9F\x8E\xB5.mp3"},
        // the characters Windows-1252 has, whatever their escape, in its byte and in UTF-8
        {"WithWindows1252Letters", "C:/K%C3%BCnstler/%E2%80%93%D0%96%e4&#38;%FC.mp3",
         "C:\\K\xFCnstler\\\x96_\xE4&\xFC.mp3", "C:\\K\xC3\xBCnstler\\\xE2\x80\x93\xD0\x96\xC3\xA4&\xC3\xBC.mp3"},
        {"EscapedSlashBetween", "C:/%D0%96%2F%D0%96", "C:\\_\\_", "C:\\\xD0\x96\\\xD0\x96"},
        {"PercentAtEnd", "C:/%D0%96%4", "C:\\_%4", "C:\\\xD0\x96%4"},
        // a letter and a combining mark in their composed form where
        // Windows-1252 has it; the exact spelling stays decomposed
        {"DecomposedUmlauts", "C:/RU%CC%88FU%CC%88S DU SOL.mp3",
         "C:\\R\xDC"
         "F\xDCS DU SOL.mp3",
         "C:\\RU\xCC\x88"
         "FU\xCC\x88S DU SOL.mp3"},
        {"CaronAndCedillaAndDiaeresisOnY", "C:/s%CC%8Cc%CC%A7Y%CC%88", "C:\\\x9A\xE7\x9F",
         "C:\\s\xCC\x8C"
         "c\xCC\xA7Y\xCC\x88"},
        {"MarkAfterAnEntityLetter", "C:/&#85;%CC%88", "C:\\\xDC", "C:\\U\xCC\x88"},
        {"AngstromSign", "C:/%E2%84%AB.mp3", "C:\\\xC5.mp3", "C:\\\xE2\x84\xAB.mp3"},
        // what composes to nothing of Windows-1252 stays "_"
        {"MacronHasNoComposedByte", "C:/a%CC%84", "C:\\a_", "C:\\a\xCC\x84"},
        {"MarkAfterAnotherOutsideCharacter", "C:/%D0%96%CC%88", "C:\\__", "C:\\\xD0\x96\xCC\x88"},
        {"MarkAtTheStartOfAName", "C:/%CC%88a", "C:\\_a",
         "C:\\\xCC\x88"
         "a"},
        {"MarkAfterASeparator", "C:/U/%CC%88", "C:\\U\\_", "C:\\U\\\xCC\x88"},
        {"TwoMarksOnOneLetter", "C:/a%CC%88%CC%81", "C:\\a__", "C:\\a\xCC\x88\xCC\x81"},
        {"SignFollowedByAMark", "C:/%E2%84%AB%CC%81", "C:\\__", "C:\\\xE2\x84\xAB\xCC\x81"},
        // an escape that reaches into the character is no number, as in DecodeLocation
        {"PercentBeforeTheCharacter", "C:/%%D0%96", "", ""},
        {"BrokenEscapeElsewhere", "C:/%D0%96/%zz", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Spellings got = spellingsOf(c.location);
        EXPECT_EQ(got.failed, c.path.empty());
        if (c.path.empty()) {
            EXPECT_TRUE(twoPasses(c.location).failed);
            continue;
        }
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.exactPath, c.exactPath);
        EXPECT_TRUE(twoPasses(c.location).outside);
    }
}

// The characters of a UTF-8 text, each in Windows-1252 where it has a byte
// there; else its UTF-8 bytes (as DecodeLocation leaves them) or "_".
// Nothing when the text is not UTF-8.
std::optional<std::string> fromExact(const std::string &exact, bool underscore, int &outsideCount)
{
    std::string out;
    for (std::size_t i = 0; i < exact.size();) {
        const auto lead = static_cast<unsigned char>(exact[i]);
        if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4))
            return std::nullopt;
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + length > exact.size())
            return std::nullopt;
        char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(exact[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        const int byte = unicodeToCp1252(cp);
        if (byte >= 0) {
            out += static_cast<char>(byte);
        } else {
            ++outsideCount;
            out += underscore ? std::string("_") : exact.substr(i, length);
        }
        i += length;
    }
    return out;
}

TEST(OutsideCp1252PathsTest, AgreeWithDecodeLocationOnRandomTexts)
{
    // The pieces of the test above, and characters that Windows-1252 lacks
    // (two, three and four bytes of UTF-8).
    const std::vector<std::string> pieces = {
        "%",      "%C3", "%A4", "%E2", "%80", "%93",   "%F0",   "%9F",    "%98",       "%2F",       "%c3",
        "%a4",    "%4",  "%zz", "&",   "&#",  "&#38;", "&#47;", "#",      ";",         "3",         "8",
        "/",      "a",   "C",   "%C",  "%25", "%26",   "%23",   "%D0%96", "%E2%99%AA", "%E7%AB%B9", "%F0%9F%8E%B5",
        "%C3%BC", "_"};
    std::mt19937 random(20261217);
    int withOutside = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string location;
        const int count = static_cast<int>(random() % 8);
        for (int k = 0; k < count; ++k)
            location += pieces[random() % pieces.size()];
        const Outcome raw = twoPasses(location);
        const Spellings got = spellingsOf(location);
        ASSERT_EQ(got.failed, raw.failed) << '"' << location << '"';
        if (raw.failed || !raw.outside)
            continue;
        ++withOutside;
        // The exact spelling is UTF-8 throughout; what DecodeLocation makes of
        // the location is that text with the characters Windows-1252 has in
        // their bytes, and the path is the same with "_" for the others.
        int outsideCount = 0;
        int underscored = 0;
        const std::optional<std::string> decoded = fromExact(got.exactPath, false, outsideCount);
        ASSERT_TRUE(decoded.has_value()) << '"' << location << '"';
        EXPECT_EQ(*decoded, raw.path) << '"' << location << '"';
        EXPECT_EQ(fromExact(got.exactPath, true, underscored), got.path) << '"' << location << '"';
        EXPECT_GT(outsideCount, 0) << '"' << location << '"';
        if (HasFailure())
            break;
    }
    EXPECT_GT(withOutside, 1000); // the pieces make enough of them
}

} // namespace
