/*
 * Converts between Windows-1252 and Unicode with one table for the bytes 0x80 to 0x9F; the other
 * bytes equal their code points. The whole-text functions walk their input from left to right and
 * hand each character to the single-character functions. One strict UTF-8 decoder serves both
 * plain text and percent escapes, which are first turned back into bytes. Malformed input raises
 * no error: its bytes pass through unchanged.
 */
#include "common/cp1252.h"

namespace {

// 0x80..0x9F; the undefined bytes stand for the C1 control of the same number.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

// Decodes one well-formed UTF-8 sequence at text[i]; returns its length, or 0 when the
// bytes there are not one (overlong forms, surrogates and truncated sequences included).
std::size_t decodeUtf8(std::string_view text, std::size_t i, char32_t &cp)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    std::size_t len;
    char32_t value;
    char32_t min;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of characters below
    // 0x80; 0x80 to 0xBF are continuation bytes and start nothing.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        value = b0 & 0x1Fu;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        value = b0 & 0x0Fu;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        value = b0 & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to len - 1 bytes past the lead without a check of
    // its own.
    if (i + len > text.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (b & 0x3Fu);
    }
    // The lead byte alone does not rule these out: E0 80 80 gives 0, below its minimum of 0x800,
    // and F4 90 80 80 gives 0x110000.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    cp = value;
    return len;
}

} // namespace

// Does not check cp: a surrogate or a value above 0x10FFFF would be written as bytes that
// decodeUtf8 refuses.
void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

int unicodeToCp1252(char32_t codePoint)
{
    // 0x80 to 0x9F must go through the table: U+0081 is found there, but U+0080 is not, since byte
    // 0x80 means U+20AC.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

std::string cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text)
        appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t len = decodeUtf8(text, i, cp);
        if (len == 0) {
            // Only one byte is consumed, so a valid sequence right behind a stray byte is still
            // recognised. The bytes C3 BC become FC, while a lone FC stays FC.
            out += static_cast<char>(b); // not UTF-8: taken as a Windows-1252 byte
            ++i;
            continue;
        }
        int mapped = unicodeToCp1252(cp);
        out += mapped < 0 ? '?' : static_cast<char>(mapped);
        i += len;
    }
    return out;
}

namespace {

int upperHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte of the escape "%XY" at text[at], upper-case digits only; -1 when there is none.
int escapedByteAt(std::string_view text, std::size_t at)
{
    if (at + 3 > text.size() || text[at] != '%')
        return -1;
    const int high = upperHexDigit(text[at + 1]);
    const int low = upperHexDigit(text[at + 2]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

int escapedUtf8CharAt(std::string_view text, std::size_t at, std::size_t &length)
{
    length = 0;
    const int lead = escapedByteAt(text, at);
    // Also catches the -1 for a missing escape. Escapes of ASCII characters such as "%20" end here
    // too, so they are never decoded.
    if (lead < 0xC2 || lead > 0xF4)
        return -1;
    const std::size_t count = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char bytes[4] = {static_cast<char>(lead)};
    for (std::size_t k = 1; k < count; ++k) {
        const int next = escapedByteAt(text, at + 3 * k);
        if (next < 0x80 || next > 0xBF)
            return -1;
        bytes[k] = static_cast<char>(next);
    }
    char32_t cp = 0;
    // The checks above still let through overlong forms and surrogates, such as "%E0%80%80"; the
    // decoder refuses them.
    if (decodeUtf8(std::string_view(bytes, count), 0, cp) != count)
        return -1;
    // Set only once the whole sequence is valid, so -1 with a length other than 0 means a real
    // character without a Windows-1252 byte. "%E2%80%93" gives length 9 and, from U+2013, the byte
    // 0x96.
    length = 3 * count;
    return unicodeToCp1252(cp);
}

std::string decodeEscapedUtf8(std::string_view text, bool &outsideCp1252)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 0;
        const int mapped = text[i] == '%' ? escapedUtf8CharAt(text, i, length) : -1;
        // Decided by length, not by mapped, because -1 alone does not tell a character without a
        // byte from no character at all.
        if (length != 0) {
            if (mapped >= 0) {
                out += static_cast<char>(mapped);
            } else {
                out.append(text.substr(i, length));
                outsideCp1252 = true;
            }
            i += length;
            continue;
        }
        // Not the start of an escaped character: a later one may start at the next byte.
        out += text[i];
        ++i;
    }
    return out;
}
