#include "common/xmltext.h"

#include "common/cp1252.h"

#include <array>
#include <cstdint>

namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t length = 0;
        char32_t codePoint = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            codePoint = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            codePoint = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        if (s.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if (!isContinuation(next))
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) || codePoint > 0x10FFFF
            || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// A character that a name shown on one line can hold: no control characters
// (a line break in a list item would hide the rest), no surrogates, no
// non-characters U+FFFE and U+FFFF.
bool isShowable(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return false;
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    if (c == 0xFFFE || c == 0xFFFF)
        return false;
    return c <= 0x10FFFF;
}

int digitValue(char c, int base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

// The character of the reference "&#...;" whose text after "&#" and before
// ";" is `body`; nothing when it is not a well-formed numeric reference.
std::optional<char32_t> numericReference(std::string_view body)
{
    int base = 10;
    if (!body.empty() && body.front() == 'x') {
        base = 16;
        body.remove_prefix(1);
    }
    if (body.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : body) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        // Leading zeros are allowed; a value past U+10FFFF is no character,
        // whatever digits follow.
        if (value > 0x10FFFF)
            return std::nullopt;
    }
    return static_cast<char32_t>(value);
}

struct Entity
{
    std::string_view name;
    char character;
};

constexpr std::array<Entity, 5> predefinedEntities{{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
}};

// Longer than any reference that can name a character: "#x0010FFFF" and the
// like with leading zeros are rare enough to stay as written past this.
constexpr std::size_t MaxReferenceBody = 32;

} // namespace

std::optional<std::string> decodeXmlText(std::string_view raw)
{
    if (!isValidUtf8(raw))
        return std::nullopt;
    std::string out;
    out.reserve(raw.size());
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            break;
        }
        out.append(raw.substr(i, amp - i));
        i = amp + 1;
        const std::size_t semicolon = raw.find(';', i);
        if (semicolon == std::string_view::npos || semicolon - i > MaxReferenceBody) {
            out += '&';
            continue;
        }
        const std::string_view body = raw.substr(i, semicolon - i);
        std::optional<char32_t> character;
        if (!body.empty() && body.front() == '#') {
            character = numericReference(body.substr(1));
        } else {
            for (const Entity &entity : predefinedEntities) {
                if (body == entity.name)
                    character = static_cast<char32_t>(entity.character);
            }
        }
        if (character && isShowable(*character)) {
            appendUtf8(out, *character);
            i = semicolon + 1;
        } else {
            // Not a reference: the '&' stands for itself, and the text after
            // it is looked at again (it may hold the next reference).
            out += '&';
        }
    }
    return out;
}
