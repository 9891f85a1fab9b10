// The one-pass path of a Location text gives exactly what DecodeLocation and
// ReplaceAll give, with the same flag for characters outside Windows-1252 and
// the same error for escapes that are no numbers.
#include "engine/texthelpers.h"
#include "iTunesPlugs.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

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
        {"ThreeByteCharacter", "C:/a%E2%80%93b.mp3", "C:\\a\x96" "b.mp3"},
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
    const std::vector<std::string> pieces = {"%", "%C3", "%A4", "%E2", "%80", "%93", "%F0", "%9F", "%98", "%2F",
                                             "%c3", "%a4", "%4", "%zz", "&", "&#", "&#38;", "&#47;", "#", ";", "3",
                                             "8", "/", "a", "C", "%C", "%25", "%26", "%23"};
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

} // namespace
