/*
 * Checks the conversions between Windows-1252 and Unicode, for single characters and for whole
 * UTF-8 strings. Every byte must survive the way there and back; characters without a byte become
 * -1 or a question mark, and bytes that are not valid UTF-8 are kept as they are.
 */
#include "common/cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformCp1252, AllBytesRoundTripThroughUtf8)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    std::string utf8 = cp1252ToUtf8(all);
    // Bytes from 80 up need two or three bytes in UTF-8. Without this check a conversion that
    // changed nothing would pass too, since invalid UTF-8 comes back unaltered.
    EXPECT_GT(utf8.size(), all.size());
    EXPECT_EQ(utf8ToCp1252(utf8), all);
    for (int b = 0; b < 256; ++b) {
        char32_t cp = cp1252ToUnicode(static_cast<unsigned char>(b));
        EXPECT_EQ(unicodeToCp1252(cp), b) << "byte " << b;
    }
}

TEST(PlatformCp1252, TableOfTheHighControls)
{
    EXPECT_EQ(cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(cp1252ToUnicode(0x84), U'\u201E');
    EXPECT_EQ(cp1252ToUnicode(0x85), U'\u2026');
    EXPECT_EQ(cp1252ToUnicode(0x8A), U'\u0160');
    EXPECT_EQ(cp1252ToUnicode(0x93), U'\u201C');
    EXPECT_EQ(cp1252ToUnicode(0x99), U'\u2122');
    EXPECT_EQ(cp1252ToUnicode(0x9F), U'\u0178');
    // The five undefined bytes stand for the C1 controls of the same number.
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        EXPECT_EQ(cp1252ToUnicode(static_cast<unsigned char>(b)), static_cast<char32_t>(b));
    EXPECT_EQ(cp1252ToUnicode(0xE4), U'\u00E4');
    EXPECT_EQ(cp1252ToUnicode(0x41), U'A');
}

TEST(PlatformCp1252, CodePointsWithoutByte)
{
    // The C1 controls have a byte only where 1252 leaves a gap: U+0081 gives 81, U+0080 gives
    // nothing.
    EXPECT_EQ(unicodeToCp1252(U'\u0080'), -1); // a C1 control that 1252 uses for the euro sign
    EXPECT_EQ(unicodeToCp1252(U'\u0100'), -1);
    EXPECT_EQ(unicodeToCp1252(U'\u65E5'), -1);
    EXPECT_EQ(unicodeToCp1252(U'\U0001F600'), -1);
    EXPECT_EQ(unicodeToCp1252(U'\u20AC'), 0x80);
}

TEST(PlatformCp1252, Utf8ConversionBothWays)
{
    EXPECT_EQ(cp1252ToUtf8("M\xE4rz \x80"), "M\xC3\xA4rz \xE2\x82\xAC");
    EXPECT_EQ(utf8ToCp1252("M\xC3\xA4rz \xE2\x82\xAC"), "M\xE4rz \x80");
    EXPECT_EQ(utf8ToCp1252("\xE2\x80\x9E"
                           "x"
                           "\xE2\x80\x9C"),
              "\x84x\x93");
}

TEST(PlatformCp1252, UnrepresentableCharactersBecomeQuestionMarks)
{
    // One mark stands for a character, not for a byte: six bytes give two. The literal is split
    // because "b" would be read as another hex digit.
    EXPECT_EQ(utf8ToCp1252("a\xE6\x97\xA5\xE6\x9C\xAC"
                           "b"),
              "a??b");                                // two CJK characters
    EXPECT_EQ(utf8ToCp1252("\xF0\x9F\x98\x80"), "?"); // one emoji, four bytes, one '?'
    EXPECT_EQ(utf8ToCp1252("\xC4\x80"), "?");         // U+0100
}

TEST(PlatformCp1252, InvalidUtf8BytesAreTakenAsWindows1252)
{
    // Text that is already converted passes unharmed only while its bytes form no valid UTF-8; C3
    // A4 would become E4.
    EXPECT_EQ(utf8ToCp1252("gr\xFC\xDF"), "gr\xFC\xDF");     // already 1252
    EXPECT_EQ(utf8ToCp1252("\xC3"), "\xC3");                 // truncated sequence
    EXPECT_EQ(utf8ToCp1252("\xC0\xAF"), "\xC0\xAF");         // overlong form
    EXPECT_EQ(utf8ToCp1252("\xED\xA0\x80"), "\xED\xA0\x80"); // a surrogate
}

} // namespace
