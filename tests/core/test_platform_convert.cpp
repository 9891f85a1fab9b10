/*
 * Runs StrToInt over a table of texts, each with the number it must give or with nothing when it
 * must raise EConvertError. One parameterised test serves both kinds of row, and the row's name
 * becomes part of the test's name. For a failing text the whole message is compared, not just the
 * type of the error.
 */
#include "winapi/convert.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ConvertCase
{
    // Google Test accepts only letters, digits and underscores here, and no name twice.
    const char *name;
    std::string text;
    std::optional<int> value; // nothing: the conversion error
};

class StrToIntTable : public testing::TestWithParam<ConvertCase>
{
};

TEST_P(StrToIntTable, ConvertsOrRaisesWithWholeText)
{
    const ConvertCase &c = GetParam();
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        return;
    }
    // Written out instead of EXPECT_THROW because the message is checked too. It quotes the text
    // untouched, blanks included, and is in Windows-1252.
    try {
        int v = StrToInt(c.text);
        FAIL() << "converted to " << v;
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.message(), "'" + c.text + "' ist kein g\xFCltiger Integerwert");
    }
}

// Decimals must fit a signed int, but hex digits fill 32 bits and wrap: $FFFFFFFF is -1, while
// $100000000 fails. Blanks are skipped in front only, and a tab is no blank. The smallest int is
// written as -2147483647 - 1 because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Platform, StrToIntTable,
    testing::Values(
        ConvertCase{"Zero", "0", 0}, ConvertCase{"Decimal", "123", 123}, ConvertCase{"LeadingZeros", "007", 7},
        ConvertCase{"LeadingBlanks", "   42", 42}, ConvertCase{"Plus", "+5", 5}, ConvertCase{"Minus", "-17", -17},
        ConvertCase{"BlanksThenSign", "  -3", -3}, ConvertCase{"MaxInt", "2147483647", 2147483647},
        ConvertCase{"MinInt", "-2147483648", -2147483647 - 1}, ConvertCase{"DollarHex", "$1F", 31},
        ConvertCase{"LowerX", "x1f", 31}, ConvertCase{"UpperX", "X1F", 31}, ConvertCase{"ZeroX", "0x10", 16},
        ConvertCase{"ZeroUpperX", "0XaB", 171}, ConvertCase{"HexMax", "$7FFFFFFF", 2147483647},
        ConvertCase{"HexWraps", "$FFFFFFFF", -1}, ConvertCase{"HexHighBit", "$80000000", -2147483647 - 1},
        ConvertCase{"NegativeHex", "-$10", -16}, ConvertCase{"PlusHex", "+0x10", 16},
        ConvertCase{"HexLeadingZeros", "$000000001", 1}, ConvertCase{"BlanksHex", "  $ff", 255},
        // Failures.
        ConvertCase{"Empty", "", std::nullopt}, ConvertCase{"BlanksOnly", "   ", std::nullopt},
        ConvertCase{"SignOnly", "-", std::nullopt}, ConvertCase{"PlusOnly", "+", std::nullopt},
        ConvertCase{"DollarOnly", "$", std::nullopt}, ConvertCase{"ZeroXOnly", "0x", std::nullopt},
        ConvertCase{"TrailingLetters", "12a", std::nullopt}, ConvertCase{"TrailingBlank", "12 ", std::nullopt},
        ConvertCase{"InnerBlank", "1 2", std::nullopt}, ConvertCase{"BlankAfterSign", "- 1", std::nullopt},
        ConvertCase{"TwoSigns", "--1", std::nullopt}, ConvertCase{"LeadingTab", "\t1", std::nullopt},
        ConvertCase{"DecimalOverflow", "2147483648", std::nullopt},
        ConvertCase{"NegativeOverflow", "-2147483649", std::nullopt},
        ConvertCase{"HugeDecimal", "99999999999999999999", std::nullopt},
        ConvertCase{"HexOverflow", "$100000000", std::nullopt}, ConvertCase{"BadHexDigit", "$1G", std::nullopt},
        ConvertCase{"HexInDecimal", "1F", std::nullopt}, ConvertCase{"DecimalPoint", "1.5", std::nullopt},
        ConvertCase{"Word", "abc", std::nullopt}),
    [](const testing::TestParamInfo<ConvertCase> &p) { return std::string(p.param.name); });

} // namespace
