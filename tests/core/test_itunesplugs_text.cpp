// The text helpers: ReplaceAll, DecodeLocation and ExtractName.
#include "iTunesPlugs.h"
#include "platform/errors.h"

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

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllTest,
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
        DecodeCase{"ProducedPercentNotDecodedAgain", "%2541", "%41"},
        DecodeCase{"EscapedSlash", "%2F", "/"},
        DecodeCase{"LowerCaseEscapesMatchNoPair", "%c3%a4", "\xC3\xA4"},
        DecodeCase{"LetterOutsideTable", "%C3%B1", "\xC3\xB1"},
        DecodeCase{"FourthCharacterNotSemicolon", "&#233;", "&#233;"},
        DecodeCase{"NamedReferenceUnchanged", "&amp;", "&amp;"},
        DecodeCase{"ReferenceAtVeryEnd", "abc&#38;", "abc&"},
        DecodeCase{"ReferenceWithoutSemicolonAtEnd", "abc&#38", "abc&#38"},
        DecodeCase{"EmptyText", "", ""},
        // The lowest eight bits of the number: a sign is taken by the conversion.
        DecodeCase{"ReferenceNegativeNumber", "&#-1;", "\xFF"},
        DecodeCase{"ReferenceWithBlank", "&# 7;", "\x07"},
        DecodeCase{"PercentZeroZero", "a%00b", std::string("a\0b", 3)},
        DecodeCase{"HighPlainEscape", "%FF%e9", "\xFF\xE9"},
        // Fewer than two characters after the last "%": the rest stays as it is.
        DecodeCase{"PercentLast", "Song%", "Song%"},
        DecodeCase{"PercentOneBeforeEnd", "Song%4", "Song%4"},
        DecodeCase{"PercentAloneInText", "%", "%"},
        DecodeCase{"AllTablePairsInOrder",
                   "%C3%A4%C3%84%C3%B6%C3%96%C3%BC%C3%9C%C3%A1%C3%81%C3%A9%C3%89%C3%AD%C3%8D%C3%B3%C3%93%C3%BA%C3%9A"
                   "%C3%A0%C3%80%C3%A8%C3%88%C3%AC%C3%8C%C3%B2%C3%92%C3%B9%C3%99%C3%A2%C3%82%C3%AA%C3%8A%C3%AE%C3%8E"
                   "%C3%B4%C3%94%C3%BB%C3%9B%C2%B0%C2%B4%C3%9F",
                   "\xE4\xC4\xF6\xD6\xFC\xDC\xE1\xC1\xE9\xC9\xED\xCD\xF3\xD3\xFA\xDA"
                   "\xE0\xC0\xE8\xC8\xEC\xCC\xF2\xD2\xF9\xD9\xE2\xC2\xEA\xCA\xEE\xCE"
                   "\xF4\xD4\xFB\xDB\xB0\xB4\xDF"},
        // Outside the table the two UTF-8 bytes stay two characters.
        DecodeCase{"EnyeCedillaNotInTable", "%C3%B1%C3%A7%C3%AB%C3%A5%C3%B8", "\xC3\xB1\xC3\xA7\xC3\xAB\xC3\xA5\xC3\xB8"}),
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
                    DecodeErrorCase{"PercentBeforeTableCharacter", "%2%C3%A4", "'$2\xE4' ist kein g\xFCltiger Integerwert"},
                    DecodeErrorCase{"PercentSpace", "a% 1", "'$ 1' ist kein g\xFCltiger Integerwert"}),
    [](const testing::TestParamInfo<DecodeErrorCase> &row) { return std::string(row.param.name); });

// The table pass as written out: two comma texts walked in step, one ReplaceAll
// per pair in table order.
std::string tablePassByReplaceAll(const std::string &location)
{
    std::string escapes = "%C3%A4,%C3%84,%C3%B6,%C3%96,%C3%BC,%C3%9C,%C3%A1,%C3%81,%C3%A9,%C3%89,%C3%AD,%C3%8D,%C3%B3,"
                          "%C3%93,%C3%BA,%C3%9A,%C3%A0,%C3%80,%C3%A8,%C3%88,%C3%AC,%C3%8C,%C3%B2,%C3%92,%C3%B9,%C3%99,"
                          "%C3%A2,%C3%82,%C3%AA,%C3%8A,%C3%AE,%C3%8E,%C3%B4,%C3%94,%C3%BB,%C3%9B,%C2%B0,%C2%B4,%C3%9F,";
    std::string characters = "\xE4,\xC4,\xF6,\xD6,\xFC,\xDC,\xE1,\xC1,\xE9,\xC9,\xED,\xCD,\xF3,\xD3,\xFA,\xDA,\xE0,\xC0,"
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

int strictDigits(char a, char b, int base)
{
    auto value = [base](char c) {
        const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 99;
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

// DecodeLocation does the table pass in one scan; over texts built from table
// escapes, their pieces and plain escapes it must give the bytes of the pass
// written out above.
TEST(DecodeLocation, SameBytesAsTablePassPairByPair)
{
    const std::vector<std::string> pieces = {"%C3%A4", "%C3%84", "%C3%9F", "%C2%B0", "%C2%B4", "%C3%9B", "%C3%", "%C3",
                                             "%C2%",   "%A4",    "%20",    "%25",    "C3%A4",  "&#38;",  "a",    "/",
                                             "%c3%a4", "%C3%B1", "%C2%A0", "%41",    "&",      "#",      ";",    "9"};
    std::mt19937 random(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    int compared = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        const std::string tablePassed = tablePassByReplaceAll(text);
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
