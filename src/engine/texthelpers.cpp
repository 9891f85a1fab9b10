// The text helpers of the engine's face: ReplaceAll, DecodeLocation and
// ExtractName.
#include "iTunesPlugs.h"

#include "platform/convert.h"

#include <array>
#include <string_view>

namespace {

// The escapes of the accented letters and signs iTunes writes as UTF-8, and the
// Windows-1252 character of each, in step: the n-th item of one text belongs to
// the n-th of the other. Every item ends with a comma.
constexpr std::string_view kEscapeTexts = "%C3%A4,%C3%84,%C3%B6,%C3%96,%C3%BC,%C3%9C,%C3%A1,%C3%81,%C3%A9,%C3%89,"
                                          "%C3%AD,%C3%8D,%C3%B3,%C3%93,%C3%BA,%C3%9A,%C3%A0,%C3%80,%C3%A8,%C3%88,"
                                          "%C3%AC,%C3%8C,%C3%B2,%C3%92,%C3%B9,%C3%99,%C3%A2,%C3%82,%C3%AA,%C3%8A,"
                                          "%C3%AE,%C3%8E,%C3%B4,%C3%94,%C3%BB,%C3%9B,%C2%B0,%C2%B4,%C3%9F,";
constexpr std::string_view kEscapeCharacters = "\xE4,\xC4,\xF6,\xD6,\xFC,\xDC,\xE1,\xC1,\xE9,\xC9,"
                                               "\xED,\xCD,\xF3,\xD3,\xFA,\xDA,\xE0,\xC0,\xE8,\xC8,"
                                               "\xEC,\xCC,\xF2,\xD2,\xF9,\xD9,\xE2,\xC2,\xEA,\xCA,"
                                               "\xEE,\xCE,\xF4,\xD4,\xFB,\xDB,\xB0,\xB4,\xDF,";

// The escape table as a lookup: for "%C2%xy" and "%C3%xy" (upper-case digits
// only, as iTunes writes them) the character, or 0 when the pair is not in the
// table. Built once by walking the two table texts in step.
struct EscapeLookup
{
    std::array<std::array<char, 256>, 2> character{}; // [lead C2/C3][second byte]

    EscapeLookup()
    {
        std::string_view escapes = kEscapeTexts;
        std::string_view characters = kEscapeCharacters;
        while (escapes.find(',') != std::string_view::npos) {
            const std::string_view escape = escapes.substr(0, escapes.find(','));
            const std::string_view ch = characters.substr(0, characters.find(','));
            escapes.remove_prefix(escapes.find(',') + 1);
            characters.remove_prefix(characters.find(',') + 1);
            const int lead = escape[2] == '2' ? 0 : 1;
            const int second = hexDigitValue(escape[4]) * 16 + hexDigitValue(escape[5]);
            character[static_cast<std::size_t>(lead)][static_cast<std::size_t>(second)] = ch[0];
        }
    }
};

bool isUpperHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The table pass in one scan. Replacing the 39 escapes one after the other over
// the whole text gives the same bytes: no two escapes of the table can overlap
// (the second byte of each is 80-BF, never a lead C2/C3), and every replacement
// is a single character of code B0 or above, which no escape holds, so no
// replacement forms a new occurrence with its neighbours.
std::string replaceTableEscapes(const std::string &location)
{
    static const EscapeLookup lookup;
    std::string out;
    out.reserve(location.size());
    const std::size_t n = location.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = location[i];
        if (c == '%' && i + 6 <= n && location[i + 1] == 'C' && (location[i + 2] == '2' || location[i + 2] == '3')
            && location[i + 3] == '%' && isUpperHexDigit(location[i + 4]) && isUpperHexDigit(location[i + 5])) {
            const int lead = location[i + 2] == '2' ? 0 : 1;
            const int second = hexDigitValue(location[i + 4]) * 16 + hexDigitValue(location[i + 5]);
            const char ch = lookup.character[static_cast<std::size_t>(lead)][static_cast<std::size_t>(second)];
            if (ch != 0) {
                out += ch;
                i += 6;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

std::string ReplaceAll(const std::string &text, const std::string &pattern, const std::string &replacement)
{
    std::string working = text;
    if (pattern.empty())
        return working;
    if (replacement.find(pattern) != std::string::npos) {
        // Searching again from the start would find the pattern inside its own
        // replacement for ever; such a call replaces each occurrence once.
        std::size_t at = working.find(pattern);
        while (at != std::string::npos) {
            working.replace(at, pattern.size(), replacement);
            at = working.find(pattern, at + replacement.size());
        }
        return working;
    }
    // Every occurrence is searched from the start again, so one that a
    // replacement forms with the text before it is replaced as well. The text
    // before the last replacement holds no occurrence, so the search may begin
    // where an occurrence could first reach into the replacement.
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = working.find(pattern, from);
        if (at == std::string::npos)
            return working;
        working.replace(at, pattern.size(), replacement);
        from = at >= pattern.size() - 1 ? at - (pattern.size() - 1) : 0;
    }
}

std::string DecodeLocation(const std::string &location)
{
    const std::string working = replaceTableEscapes(location);
    std::string out;
    out.reserve(working.size());
    const std::size_t n = working.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = working[i];
        if (c == '%') {
            if (i + 2 >= n) {
                // Fewer than two characters after the last "%": they stay as they are.
                out.append(working, i, std::string::npos);
                break;
            }
            const int high = hexDigitValue(working[i + 1]);
            const int low = hexDigitValue(working[i + 2]);
            int code;
            if (high >= 0 && low >= 0)
                code = high * 16 + low;
            else
                code = StrToInt(std::string("$") + working[i + 1] + working[i + 2]);
            out += static_cast<char>(code & 0xFF);
            i += 3;
        } else if (c == '&' && i + 4 < n && working[i + 1] == '#' && working[i + 4] == ';') {
            const char d1 = working[i + 2];
            const char d2 = working[i + 3];
            int code;
            if (d1 >= '0' && d1 <= '9' && d2 >= '0' && d2 <= '9')
                code = (d1 - '0') * 10 + (d2 - '0');
            else
                code = StrToInt(std::string{d1, d2});
            out += static_cast<char>(code & 0xFF);
            i += 5;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string ExtractName(const std::string &path)
{
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}
