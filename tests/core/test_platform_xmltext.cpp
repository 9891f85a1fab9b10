// Names of the library file as the windows show them: UTF-8 decoded, XML
// character references resolved, anything else as written.
#include "common/xmltext.h"

#include <gtest/gtest.h>

namespace {

// Checks decodeXmlText by running a table of raw byte strings through it and comparing each result
// with the one its Row expects. Input that is not valid UTF-8 must give nullopt, which differs
// from the empty string that empty input gives. A separate test covers an embedded NUL, since a
// std::string built from a plain literal, as in the table, would end at that byte.
struct Row
{
    const char *name;
    std::string raw;
    std::optional<std::string> shown; // UTF-8; nothing: not valid UTF-8
};

// Some literals are split because a hex escape takes every hex digit after it: in "\xBC" "cke"
// written as one piece, the c would join the escape. Resolved text is not read again, so
// "&#38;#38;" gives "&#38;" and not "&".
const Row rows[] = {
    {"plain ASCII", "Mix", "Mix"},
    {"empty", "", ""},
    {"decimal ampersand", "Rock &#38; Pop", "Rock & Pop"},
    {"UTF-8 umlaut",
     "Ruhige St\xC3\xBC"
     "cke",
     "Ruhige St\xC3\xBC"
     "cke"},
    {"trailing blank kept", "Alternative &#38; Rock 90's - 2010's ", "Alternative & Rock 90's - 2010's "},
    {"predefined entities", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
    {"decimal reference", "Caf&#233;", "Caf\xC3\xA9"},
    {"hex reference", "Caf&#xE9; &#xe9;", "Caf\xC3\xA9 \xC3\xA9"},
    {"leading zeros", "&#0038;&#x0026;", "&&"},
    {"astral character", "&#x1F3B5; &#127925;", "\xF0\x9F\x8E\xB5 \xF0\x9F\x8E\xB5"},
    {"one pass only", "&#38;#38; &amp;amp;", "&#38; &amp;"},
    {"bare ampersand", "Tom & Jerry", "Tom & Jerry"},
    {"no semicolon", "&#38 x", "&#38 x"},
    {"unknown entity", "&nbsp;&eacute;", "&nbsp;&eacute;"},
    {"entity names are case-sensitive", "&AMP;", "&AMP;"},
    {"upper-case X is no hex reference", "&#X26;", "&#X26;"},
    {"empty references", "&#; &#x; &;", "&#; &#x; &;"},
    {"bad digits", "&#3a; &#xG1;", "&#3a; &#xG1;"},
    {"control characters stay written", "a&#10;b&#9;c&#0;d&#x7F;&#x85;", "a&#10;b&#9;c&#0;d&#x7F;&#x85;"},
    {"surrogate", "&#xD800;", "&#xD800;"},
    {"non-characters", "&#xFFFE;&#xFFFF;", "&#xFFFE;&#xFFFF;"},
    {"beyond Unicode", "&#x110000; &#1114112; &#99999999999999999999;",
     "&#x110000; &#1114112; &#99999999999999999999;"},
    {"last valid", "&#x10FFFD;", "\xF4\x8F\xBF\xBD"},
    {"a reference after a false start", "& &#38; &x &#38;", "& & &x &"},
    {"ampersand at the end", "Mix &", "Mix &"},
    {"Latin-1 byte is no UTF-8", "Caf\xE9", std::nullopt},
    {"lone continuation byte",
     "a\x80"
     "b",
     std::nullopt},
    {"overlong slash", "\xC0\xAF", std::nullopt},
    {"overlong three bytes", "\xE0\x80\xAF", std::nullopt},
    {"encoded surrogate", "\xED\xA0\x80", std::nullopt},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
    {"cut sequence at the end", "Caf\xC3", std::nullopt},
    {"invalid UTF-8 keeps its references too", "&#38; \xFF", std::nullopt},
};

TEST(XmlTextTest, NamesAreShownAsAPersonReadsThem)
{
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decodeXmlText(row.raw), row.shown);
    }
}

TEST(XmlTextTest, NulBytesPassThrough)
{
    // The length counts the NUL: a, NUL and the five characters of the reference make 7 bytes,
    // which decode to 3.
    const std::string raw("a\0&#38;", 7);
    EXPECT_EQ(decodeXmlText(raw), std::string("a\0&", 3));
}

} // namespace
