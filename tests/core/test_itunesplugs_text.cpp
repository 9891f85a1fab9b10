// The text helpers: ReplaceAll, DecodeLocation and ExtractName.
#include "common/cp1252.h"
#include "iTunesPlugs.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct ReplaceCase
{
    const char *name;
    std::string text;
    std::string pattern;
    std::string replacement;
    std::string expected;
};

class ReplaceAllTest : public testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ReplaceAllTest, Replaces)
{
    const ReplaceCase &c = GetParam();
    const std::string text = c.text;
    EXPECT_EQ(ReplaceAll(text, c.pattern, c.replacement), c.expected);
    EXPECT_EQ(text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTest,
                         testing::Values(ReplaceCase{"BothSlashes", "a/b/c", "/", "\\", "a\\b\\c"},
                                         ReplaceCase{"EmptyPatternLeavesText", "a/b", "", "x", "a/b"},
                                         ReplaceCase{"NoOccurrence", "abc", "/", "\\", "abc"},
                                         ReplaceCase{"EmptyText", "", "/", "\\", ""},
                                         // A replacement forms a new occurrence with the text before it.
                                         ReplaceCase{"OccurrenceFormedAgain", "aabb", "ab", "a", "aa"},
                                         ReplaceCase{"ChainOfFormedOccurrences", "aaabbb", "ab", "a", "aaa"},
                                         ReplaceCase{"OccurrenceFormedWithTextAfter", "xaab", "ab", "b", "xb"},
                                         ReplaceCase{"ReplacementLonger", "1.2.3", ".", "--", "1--2--3"},
                                         ReplaceCase{"ReplacementEmpty", "a%20b%20", "%20", "", "ab"},
                                         ReplaceCase{"WholeText", "abc", "abc", "x", "x"},
                                         ReplaceCase{"PatternLongerThanText", "ab", "abc", "x", "ab"},
                                         ReplaceCase{"CaseCounts", "ABab", "ab", "-", "AB-"},
                                         ReplaceCase{"TableEscape", "K%C3%A4se%C3%A4", "%C3%A4", "\xE4", "K\xE4se\xE4"},
                                         // A replacement holding its pattern would be found again for
                                         // ever; each occurrence is replaced once instead.
                                         ReplaceCase{"ReplacementHoldsPattern", "a-a", "a", "aa", "aa-aa"}),
                         [](const testing::TestParamInfo<ReplaceCase> &row) { return std::string(row.param.name); });

struct DecodeCase
{
    const char *name;
    std::string location;
    std::string expected;
};

class DecodeLocationTest : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeLocationTest, Decodes)
{
    const DecodeCase &c = GetParam();
    EXPECT_EQ(DecodeLocation(c.location), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeLocationTest,
    testing::Values(
        DecodeCase{"TablePairThenPlainEscapes", "C:/Musik/K%C3%A4se%20%26%20Brot.mp3", "C:/Musik/K\xE4se & Brot.mp3"},
        DecodeCase{"EscapeAndCharacterReference", "Rock%20&#38;%20Roll", "Rock & Roll"},
        DecodeCase{"ProducedPercentNotDecodedAgain", "%2541", "%41"}, DecodeCase{"EscapedSlash", "%2F", "/"},
        DecodeCase{"LowerCaseEscapesMatchNoPair", "%c3%a4", "\xC3\xA4"},
        DecodeCase{"LetterOutsideTableInWindows1252", "%C3%B1", "\xF1"},
        DecodeCase{"FourthCharacterNotSemicolon", "&#233;", "&#233;"},
        DecodeCase{"NamedReferenceUnchanged", "&amp;", "&amp;"}, DecodeCase{"ReferenceAtVeryEnd", "abc&#38;", "abc&"},
        DecodeCase{"ReferenceWithoutSemicolonAtEnd", "abc&#38", "abc&#38"}, DecodeCase{"EmptyText", "", ""},
        // The lowest eight bits of the number: a sign is taken by the conversion.
        DecodeCase{"ReferenceNegativeNumber", "&#-1;", "\xFF"}, DecodeCase{"ReferenceWithBlank", "&# 7;", "\x07"},
        DecodeCase{"PercentZeroZero", "a%00b", std::string("a\0b", 3)},
        DecodeCase{"HighPlainEscape", "%FF%e9", "\xFF\xE9"},
        // Fewer than two characters after the last "%": the rest stays as it is.
        DecodeCase{"PercentLast", "Song%", "Song%"}, DecodeCase{"PercentOneBeforeEnd", "Song%4", "Song%4"},
        DecodeCase{"PercentAloneInText", "%", "%"},
        DecodeCase{"AllTablePairsInOrder",
                   "%C3%A4%C3%84%C3%B6%C3%96%C3%BC%C3%9C%C3%A1%C3%81%C3%A9%C3%89%C3%AD%C3%8D%C3%B3%C3%93%C3%BA%C3%9A"
                   "%C3%A0%C3%80%C3%A8%C3%88%C3%AC%C3%8C%C3%B2%C3%92%C3%B9%C3%99%C3%A2%C3%82%C3%AA%C3%8A%C3%AE%C3%8E"
                   "%C3%B4%C3%94%C3%BB%C3%9B%C2%B0%C2%B4%C3%9F",
                   "\xE4\xC4\xF6\xD6\xFC\xDC\xE1\xC1\xE9\xC9\xED\xCD\xF3\xD3\xFA\xDA"
                   "\xE0\xC0\xE8\xC8\xEC\xCC\xF2\xD2\xF9\xD9\xE2\xC2\xEA\xCA\xEE\xCE"
                   "\xF4\xD4\xFB\xDB\xB0\xB4\xDF"},
        // Beyond the table every character of Windows-1252 becomes its byte.
        DecodeCase{"EnyeCedillaBeyondTable", "%C3%B1%C3%A7%C3%AB%C3%A5%C3%B8", "\xF1\xE7\xEB\xE5\xF8"},
        DecodeCase{"DashEllipsisEuro", "A%20%E2%80%93%20B%E2%80%A6%E2%82%AC", "A \x96 B\x85\x80"},
        DecodeCase{"ThreeByteThenPlainEscape", "%E2%80%9C%41%E2%80%9D",
                   "\x93"
                   "A\x94"},
        // Characters outside it keep their UTF-8 bytes, one character each.
        DecodeCase{"NoteOutsideWindows1252", "%E2%99%AA.mp3", "\xE2\x99\xAA.mp3"},
        DecodeCase{"FourByteOutside", "%F0%9F%8E%B5", "\xF0\x9F\x8E\xB5"},
        DecodeCase{"ControlU0080Outside", "%C2%80", "\xC2\x80"},
        // Not UTF-8, or not in upper-case digits: byte for byte.
        DecodeCase{"LeadWithoutContinuation", "%E2%80%41",
                   "\xE2\x80"
                   "A"},
        DecodeCase{"CutShortSequence", "%E2%80", "\xE2\x80"}, DecodeCase{"OverlongSlash", "%C0%AF", "\xC0\xAF"},
        DecodeCase{"EncodedSurrogate", "%ED%A0%80", "\xED\xA0\x80"},
        DecodeCase{"LowerCaseDash", "%e2%80%93", "\xE2\x80\x93"},
        DecodeCase{"LeadBeforeTablePair", "%E2%C3%A4", "\xE2\xE4"}),
    [](const testing::TestParamInfo<DecodeCase> &row) { return std::string(row.param.name); });

struct DecodeErrorCase
{
    const char *name;
    std::string location;
    std::string message;
};

class DecodeLocationErrorTest : public testing::TestWithParam<DecodeErrorCase>
{
};

TEST_P(DecodeLocationErrorTest, RaisesConversionError)
{
    const DecodeErrorCase &c = GetParam();
    try {
        DecodeLocation(c.location);
        FAIL() << "no error for " << c.location;
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeLocationErrorTest,
    testing::Values(DecodeErrorCase{"PercentNotHex", "%zz", "'$zz' ist kein g\xFCltiger Integerwert"},
                    DecodeErrorCase{"ReferenceNotDecimal", "&#ab;", "'ab' ist kein g\xFCltiger Integerwert"},
                    DecodeErrorCase{"PercentOneHexDigit", "a%2gb", "'$2g' ist kein g\xFCltiger Integerwert"},
                    // The table pass comes first: the "%" sees the character it produced.
                    DecodeErrorCase{"PercentBeforeTableCharacter", "%2%C3%A4",
                                    "'$2\xE4' ist kein g\xFCltiger Integerwert"},
                    DecodeErrorCase{"PercentSpace", "a% 1", "'$ 1' ist kein g\xFCltiger Integerwert"}),
    [](const testing::TestParamInfo<DecodeErrorCase> &row) { return std::string(row.param.name); });

// The table pass as written out: two comma texts walked in step, one ReplaceAll
// per pair in table order.
std::string tablePassByReplaceAll(const std::string &location)
{
    std::string escapes = "%C3%A4,%C3%84,%C3%B6,%C3%96,%C3%BC,%C3%9C,%C3%A1,%C3%81,%C3%A9,%C3%89,%C3%AD,%C3%8D,%C3%B3,"
                          "%C3%93,%C3%BA,%C3%9A,%C3%A0,%C3%80,%C3%A8,%C3%88,%C3%AC,%C3%8C,%C3%B2,%C3%92,%C3%B9,%C3%99,"
                          "%C3%A2,%C3%82,%C3%AA,%C3%8A,%C3%AE,%C3%8E,%C3%B4,%C3%94,%C3%BB,%C3%9B,%C2%B0,%C2%B4,%C3%9F,";
    std::string characters
        = "\xE4,\xC4,\xF6,\xD6,\xFC,\xDC,\xE1,\xC1,\xE9,\xC9,\xED,\xCD,\xF3,\xD3,\xFA,\xDA,\xE0,\xC0,"
          "\xE8,\xC8,\xEC,\xCC,\xF2,\xD2,\xF9,\xD9,\xE2,\xC2,\xEA,\xCA,\xEE,\xCE,\xF4,\xD4,\xFB,\xDB,"
          "\xB0,\xB4,\xDF,";
    std::string working = location;
    int pairs = 0;
    while (escapes.find(',') != std::string::npos) {
        const std::string escape = escapes.substr(0, escapes.find(','));
        const std::string character = characters.substr(0, characters.find(','));
        escapes = escapes.substr(escapes.find(',') + 1);
        characters = characters.substr(characters.find(',') + 1);
        working = ReplaceAll(working, escape, character);
        ++pairs;
    }
    EXPECT_EQ(pairs, 39);
    return working;
}

// Every character of Windows-1252 from 80 hexadecimal up as the upper-case
// percent escapes of its UTF-8 bytes.
std::string escapedUtf8Of(unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string escape;
    for (char b : cp1252ToUtf8(std::string(1, static_cast<char>(byte)))) {
        const auto u = static_cast<unsigned char>(b);
        escape += '%';
        escape += digits[u >> 4];
        escape += digits[u & 15];
    }
    return escape;
}

// The table pass, then one ReplaceAll for each further character of
// Windows-1252: the whole code page as a longer table.
std::string codePagePassByReplaceAll(const std::string &location)
{
    std::string working = tablePassByReplaceAll(location);
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        working = ReplaceAll(working, escapedUtf8Of(static_cast<unsigned char>(byte)),
                             std::string(1, static_cast<char>(byte)));
    return working;
}

int strictDigits(char a, char b, int base)
{
    auto value = [base](char c) {
        const int v = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : 99;
        if (v >= base)
            throw std::invalid_argument("not a digit");
        return v;
    };
    return value(a) * base + value(b);
}

// The character scan as written out, over a text the table pass has produced.
// The texts of the test below hold no blank, sign or "$", so a conversion there
// succeeds exactly for two digits.
std::string characterScan(const std::string &w)
{
    std::string out;
    std::size_t i = 0;
    while (i < w.size()) {
        if (w[i] == '%') {
            if (i + 2 >= w.size()) {
                out += w.substr(i);
                break;
            }
            out += static_cast<char>(strictDigits(w[i + 1], w[i + 2], 16));
            i += 3;
        } else if (i + 4 < w.size() && w[i] == '&' && w[i + 1] == '#' && w[i + 4] == ';') {
            out += static_cast<char>(strictDigits(w[i + 2], w[i + 3], 10));
            i += 5;
        } else {
            out += w[i++];
        }
    }
    return out;
}

// DecodeLocation does the pass over the code page in one scan; over texts
// built from table escapes, other characters' escapes, their pieces and plain
// escapes it must give the bytes of the pass written out above.
TEST(DecodeLocation, SameBytesAsCodePagePassPairByPair)
{
    const std::vector<std::string> pieces = {
        "%C3%A4",       "%C3%84",    "%C3%9F",    "%C2%B0", "%C2%B4", "%C3%9B", "%C3%",   "%C3",
        "%C2%",         "%A4",       "%20",       "%25",    "C3%A4",  "&#38;",  "a",      "/",
        "%c3%a4",       "%C3%B1",    "%C2%A0",    "%41",    "&",      "#",      ";",      "9",
        "%E2%80",       "%E2%80%93", "%E2%80%A6", "%E2",    "%80",    "%93",    "%C5%93", "%E2%99%AA",
        "%F0%9F%8E%B5", "%F0%9F",    "%C2%81",    "%CB%9C"};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    int compared = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        const std::string tablePassed = codePagePassByReplaceAll(text);
        std::string expected;
        bool expectError = false;
        try {
            expected = characterScan(tablePassed);
        } catch (const std::exception &) {
            expectError = true; // not hexadecimal or not a number
        }
        if (expectError) {
            EXPECT_THROW(DecodeLocation(text), EConvertError) << text;
            continue;
        }
        ASSERT_EQ(DecodeLocation(text), expected) << text;
        ++compared;
    }
    EXPECT_GT(compared, 1000);
}

// Each character of Windows-1252 from 80 hexadecimal up, as iTunes writes it,
// decodes to its one byte; the 39 of the table among them.
TEST(DecodeLocation, EveryWindows1252CharacterBecomesItsByte)
{
    const std::vector<std::pair<std::string, unsigned char>> written = {
        {"%E2%82%AC", 0x80}, {"%E2%80%9A", 0x82}, {"%C6%92", 0x83},    {"%E2%80%9E", 0x84}, {"%E2%80%A6", 0x85},
        {"%E2%80%A0", 0x86}, {"%E2%80%A1", 0x87}, {"%CB%86", 0x88},    {"%E2%80%B0", 0x89}, {"%C5%A0", 0x8A},
        {"%E2%80%B9", 0x8B}, {"%C5%92", 0x8C},    {"%C5%BD", 0x8E},    {"%E2%80%98", 0x91}, {"%E2%80%99", 0x92},
        {"%E2%80%9C", 0x93}, {"%E2%80%9D", 0x94}, {"%E2%80%A2", 0x95}, {"%E2%80%93", 0x96}, {"%E2%80%94", 0x97},
        {"%CB%9C", 0x98},    {"%E2%84%A2", 0x99}, {"%C5%A1", 0x9A},    {"%E2%80%BA", 0x9B}, {"%C5%93", 0x9C},
        {"%C5%BE", 0x9E},    {"%C5%B8", 0x9F},
    };
    for (const auto &[escape, byte] : written) {
        EXPECT_EQ(escapedUtf8Of(byte), escape) << "the test's own escapes";
        EXPECT_EQ(DecodeLocation("a" + escape + "b"), std::string("a") + static_cast<char>(byte) + "b") << escape;
    }
    for (int byte = 0xA0; byte <= 0xFF; ++byte) {
        // U+00A0 to U+00FF: C2 or C3, then 80 to BF.
        const char *digits = "0123456789ABCDEF";
        const std::string escape = std::string(byte < 0xC0 ? "%C2%" : "%C3%") + digits[((byte & 0x3F) | 0x80) >> 4]
                                   + digits[byte & 0x0F];
        bool outside = false;
        EXPECT_EQ(DecodeLocation(escape, outside), std::string(1, static_cast<char>(byte))) << escape;
        EXPECT_FALSE(outside) << escape;
    }
}

TEST(DecodeLocation, TellsWhenACharacterIsOutsideWindows1252)
{
    struct Case
    {
        std::string location;
        bool outside;
    };
    for (const Case &c : {
             Case{"C:/Musik/K%C3%A4se.mp3", false},
             Case{"C:/Musik/A%20%E2%80%93%20B.mp3", false},
             Case{"C:/Musik/%E2%99%AA.mp3", true},    // a note
             Case{"C:/Musik/%D0%96.mp3", true},       // Cyrillic Zhe
             Case{"C:/Musik/%F0%9F%8E%B5.mp3", true}, // beyond the first plane
             Case{"C:/Musik/%C2%80.mp3", true},       // a control Windows-1252 has no place for
             Case{"C:/Musik/%e2%99%aa.mp3", false},   // lower-case digits: no character is read
             Case{"C:/Musik/%E2%99.mp3", false},      // cut short: no character
             Case{"C:/Musik/%C3%A4%E2%99%AA%C3%B6", true},
         }) {
        bool outside = false;
        DecodeLocation(c.location, outside);
        EXPECT_EQ(outside, c.outside) << c.location;
    }
    // Set, never cleared: one flag for a whole entry.
    bool outside = true;
    DecodeLocation("plain", outside);
    EXPECT_TRUE(outside);
}

TEST(DecodeLocation, LeavesArgumentUnchanged)
{
    const std::string location = "K%C3%A4se%20&#38;";
    const std::string copy = location;
    DecodeLocation(location);
    EXPECT_EQ(location, copy);
}

TEST(DecodeLocation, LongLocationDecodedWhole)
{
    std::string location;
    std::string expected;
    for (int i = 0; i < 2000; ++i) {
        location += "%C3%BCx%20";
        expected += "\xFCx ";
    }
    EXPECT_EQ(DecodeLocation(location), expected);
}

struct NameCase
{
    const char *name;
    std::string path;
    std::string expected;
};

class ExtractNameTest : public testing::TestWithParam<NameCase>
{
};

TEST_P(ExtractNameTest, TakesPartAfterLastBackslash)
{
    EXPECT_EQ(ExtractName(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtractNameTest,
                         testing::Values(NameCase{"SeveralBackslashes", "C:\\Musik\\Album\\01 Song.mp3", "01 Song.mp3"},
                                         NameCase{"EndsWithBackslash", "C:\\Musik\\", ""},
                                         NameCase{"SlashDoesNotSeparate", "C:\\Musik\\a/b.mp3", "a/b.mp3"},
                                         NameCase{"OnlyBackslash", "\\", ""},
                                         NameCase{"NameAfterLeadingBackslash", "\\x.mp3", "x.mp3"},
                                         // Without any backslash the whole text is the name.
                                         NameCase{"NoBackslash", "Song.mp3", "Song.mp3"},
                                         NameCase{"EmptyText", "", ""}),
                         [](const testing::TestParamInfo<NameCase> &row) { return std::string(row.param.name); });

} // namespace
