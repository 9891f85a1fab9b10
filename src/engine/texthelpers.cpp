// The text helpers of the engine's face: ReplaceAll, DecodeLocation and
// ExtractName.

#include "engine/texthelpers.h"
#include "common/composed.h"
#include "common/cp1252.h"
#include "winapi/convert.h"

#include <algorithm>
#include <cstring>
#include <vector>

std::string ReplaceAll(const std::string &text, const std::string &pattern, const std::string &replacement)
{
    std::string working = text;
    if (pattern.empty())
        return working;
    if (pattern.size() == 1 && replacement.size() == 1) {
        // One character for another (the folder separators of a path): no
        // replacement can form a new occurrence.
        std::replace(working.begin(), working.end(), pattern[0], replacement[0]);
        return working;
    }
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
    bool outsideCp1252 = false;
    return DecodeLocation(location, outsideCp1252);
}

// The escapes of the 39 accented letters and signs that iTunes writes as
// UTF-8 are a part of Windows-1252: its every character is decoded in one pass.
std::string DecodeLocation(const std::string &location, bool &outsideCp1252)
{
    const std::string working = decodeEscapedUtf8(location, outsideCp1252);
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
            // The characters up to the next escape or entity, at once.
            std::size_t end = i + 1;
            while (end < n && working[end] != '%' && working[end] != '&')
                ++end;
            out.append(working, i, end - i);
            i = end;
        }
    }
    return out;
}

namespace engine {

namespace {

char pathByte(int code)
{
    const char c = static_cast<char>(code & 0xFF);
    return c == '/' ? '\\' : c;
}

bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The code point of a character kept as the escapes of its UTF-8 bytes
// (well-formed: escapedUtf8CharAt took them) in text[start, end).
char32_t keptCodePoint(std::string_view text, std::size_t start, std::size_t end)
{
    const auto byteAt = [&](std::size_t at) {
        return static_cast<char32_t>(hexDigitValue(text[at + 1]) * 16 + hexDigitValue(text[at + 2]));
    };
    const std::size_t count = (end - start) / 3;
    char32_t cp = byteAt(start) & (count == 2 ? 0x1Fu : count == 3 ? 0x0Fu : 0x07u);
    for (std::size_t at = start + 3; at < end; at += 3)
        cp = (cp << 6) | (byteAt(at) & 0x3Fu);
    return cp;
}

// The Windows-1252 spelling of a kept character, in its composed form: a
// mark that composes with the letter before it into a character of
// Windows-1252 takes that letter's place, so that "U" and U+0308 become "Ü";
// a character that stands for one of Windows-1252 is that one; any other
// "_". A letter with more than one mark keeps its marks as "_" each, as
// before: composing only the first would give a letter NFC does not.
void putKept(std::string &path, char32_t cp, bool afterByte, bool markFollows)
{
    if (!markFollows) {
        if (afterByte && isCombiningMark(cp)) {
            if (const int composed = composedCp1252(static_cast<unsigned char>(path.back()), cp); composed >= 0) {
                path.back() = static_cast<char>(composed);
                return;
            }
        }
        if (const int canonical = canonicalCp1252(cp); canonical >= 0) {
            path += static_cast<char>(canonical);
            return;
        }
    }
    path += '_';
}

// The path of a location in one pass, written to `out` (room for as many
// bytes as the location has: every escape and entity stands for one byte or
// more of the text, so the path is never longer than it). Returns its length,
// or npos for a text the one pass could read otherwise than the two passes of
// DecodeLocation. Sets `outside` for a character without a Windows-1252 byte.
std::size_t pathInto(std::string_view location, char *const out, bool &outside)
{
    std::size_t o = 0;
    const std::size_t n = location.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t end = i;
        while (end < n && location[end] != '%' && location[end] != '&' && location[end] != '/')
            ++end;
        std::memcpy(out + o, location.data() + i, end - i);
        o += end - i;
        i = end;
        if (i == n)
            break;
        const char c = location[i];
        if (c == '/') {
            out[o++] = '\\';
            ++i;
        } else if (c == '%') {
            if (i + 2 >= n || hexDigitValue(location[i + 1]) < 0 || hexDigitValue(location[i + 2]) < 0)
                return std::string_view::npos;
            std::size_t length = 0;
            const int mapped = escapedUtf8CharAt(location, i, length);
            if (length == 0) {
                // A single byte: the first pass of DecodeLocation leaves it,
                // the second decodes it.
                out[o++] = pathByte(hexDigitValue(location[i + 1]) * 16 + hexDigitValue(location[i + 2]));
                i += 3;
            } else if (mapped >= 0) {
                out[o++] = static_cast<char>(mapped);
                i += length;
            } else {
                // No Windows-1252 byte: its escapes stay for the second pass,
                // which decodes them byte by byte (all of 80 to F4, no "/").
                outside = true;
                for (const std::size_t stop = i + length; i < stop; i += 3)
                    out[o++] = static_cast<char>(hexDigitValue(location[i + 1]) * 16 + hexDigitValue(location[i + 2]));
            }
        } else if (i + 4 < n && location[i + 1] == '#') {
            if (!isDecimalDigit(location[i + 2]) || !isDecimalDigit(location[i + 3]) || location[i + 4] != ';')
                return std::string_view::npos;
            out[o++] = pathByte((location[i + 2] - '0') * 10 + (location[i + 3] - '0'));
            i += 5;
        } else {
            // An "&" that starts no entity, also after the first pass: the
            // character after it stays no "#", and the text after it only
            // grows shorter.
            out[o++] = '&';
            ++i;
        }
    }
    return o;
}

} // namespace

std::string pathOfLocation(std::string_view location, bool &outsideCp1252)
{
    // The path is made in a buffer and then copied into a string of its own
    // length: a string made at the length of the text and cut down keeps the
    // room of the escapes (a quarter of a typical location), entry after entry.
    constexpr std::size_t kOnStack = 1024;
    char onStack[kOnStack];
    std::string longer;
    char *out = onStack;
    if (location.size() > kOnStack) {
        longer.resize(location.size());
        out = longer.data();
    }
    bool outside = false;
    const std::size_t length = pathInto(location, out, outside);
    if (length == std::string_view::npos) {
        // A text the one pass could read otherwise goes through the two.
        return ReplaceAll(DecodeLocation(std::string(location), outsideCp1252), "/", "\\");
    }
    if (outside)
        outsideCp1252 = true;
    if (out == onStack)
        return std::string(onStack, length);
    longer.resize(length);
    longer.shrink_to_fit();
    return longer;
}

namespace {

// Where the escapes of a character without a Windows-1252 byte stay in the
// text of the first pass.
struct KeptRange
{
    std::size_t start;
    std::size_t end;
};

// The first pass of DecodeLocation, noting where the escapes of each
// character without a Windows-1252 byte stay in the working text.
std::string firstPass(std::string_view location, std::vector<KeptRange> &kept)
{
    std::string working;
    working.reserve(location.size());
    for (std::size_t i = 0; i < location.size();) {
        std::size_t length = 0;
        const int mapped = location[i] == '%' ? escapedUtf8CharAt(location, i, length) : -1;
        if (length == 0) {
            working += location[i++];
            continue;
        }
        if (mapped >= 0) {
            working += static_cast<char>(mapped);
        } else {
            kept.push_back({working.size(), working.size() + length});
            working.append(location, i, length);
        }
        i += length;
    }
    return working;
}

} // namespace

void outsideCp1252Paths(std::string_view location, std::string &path, std::string &exactPath)
{
    std::vector<KeptRange> kept;
    const std::string working = firstPass(location, kept);

    // The second pass, byte for byte as DecodeLocation's, except that a kept
    // character is written whole: "_" in the one spelling, its UTF-8 bytes in
    // the other. An escape or entity of the second pass that reaches into a
    // kept character is no number there ("$" and a "%") and raises the
    // conversion error, as it does in DecodeLocation.
    path.clear();
    exactPath.clear();
    path.reserve(working.size());
    exactPath.reserve(working.size() + working.size() / 2);
    const auto putByte = [&](int code) {
        const char c = pathByte(code);
        path += c;
        appendUtf8(exactPath, cp1252ToUnicode(static_cast<unsigned char>(c)));
    };
    const std::size_t n = working.size();
    // The code point of the kept character `k`, or 0 when there is none.
    const auto codePointOf = [&](std::size_t k) {
        return k < kept.size() ? keptCodePoint(working, kept[k].start, kept[k].end) : char32_t(0);
    };
    std::size_t next = 0;   // the first kept character not yet reached
    bool afterByte = false; // the last character of path came from a byte, not a kept character
    std::size_t i = 0;
    while (i < n) {
        while (next < kept.size() && kept[next].start < i)
            ++next;
        if (next < kept.size() && kept[next].start == i) {
            const bool markFollows = next + 1 < kept.size() && kept[next + 1].start == kept[next].end
                                     && isCombiningMark(codePointOf(next + 1));
            putKept(path, codePointOf(next), afterByte, markFollows);
            for (; i < kept[next].end; i += 3)
                exactPath += static_cast<char>(hexDigitValue(working[i + 1]) * 16 + hexDigitValue(working[i + 2]));
            afterByte = false;
            ++next;
            continue;
        }
        afterByte = true;
        const char c = working[i];
        if (c == '%') {
            if (i + 2 >= n) {
                for (; i < n; ++i)
                    putByte(static_cast<unsigned char>(working[i]));
                break;
            }
            const int high = hexDigitValue(working[i + 1]);
            const int low = hexDigitValue(working[i + 2]);
            putByte(high >= 0 && low >= 0 ? high * 16 + low
                                          : StrToInt(std::string("$") + working[i + 1] + working[i + 2]));
            i += 3;
        } else if (c == '&' && i + 4 < n && working[i + 1] == '#' && working[i + 4] == ';') {
            const char d1 = working[i + 2];
            const char d2 = working[i + 3];
            putByte(isDecimalDigit(d1) && isDecimalDigit(d2) ? (d1 - '0') * 10 + (d2 - '0')
                                                             : StrToInt(std::string{d1, d2}));
            i += 5;
        } else {
            putByte(static_cast<unsigned char>(c));
            ++i;
        }
    }
}

} // namespace engine

std::string ExtractName(const std::string &path)
{
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}
