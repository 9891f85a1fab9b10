/*
 * Reads the text once from left to right with a single index: blanks, sign, prefix, then digits up
 * to the very end, so a trailing blank is refused as well.
 */
#include "winapi/convert.h"

#include "winapi/errors.h"

#include <cstdint>

int StrToInt(const std::string &text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    // Catches an empty text, blanks alone, and a sign or prefix without digits.
    if (i == n)
        throw EConvertError(text);

    if (hex) {
        std::uint64_t value = 0;
        for (; i < n; ++i) {
            int digit = hexDigitValue(text[i]);
            if (digit < 0)
                throw EConvertError(text);
            value = value * 16 + static_cast<unsigned>(digit);
            // Tested after each digit, so the 64-bit value cannot overflow however long the text
            // is.
            if (value > 0xFFFFFFFFu)
                throw EConvertError(text);
        }
        // Hexadecimal covers the full 32 bits and wraps, so "$FFFFFFFF" is -1.
        auto bits = static_cast<std::uint32_t>(value);
        // Negates modulo 2^32: "-$10" gives 0xFFFFFFF0, which is -16.
        if (negative)
            bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }

    std::int64_t value = 0;
    // The limit applies to the magnitude: "-2147483648" passes, "2147483648" throws.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; i < n; ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            throw EConvertError(text);
        value = value * 10 + (c - '0');
        if (value > limit)
            throw EConvertError(text);
    }
    return static_cast<int>(negative ? -value : value);
}
