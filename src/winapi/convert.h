#pragma once
#include <string>

// The value of a hexadecimal digit of either case, or -1 for any other character.
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The runtime's string-to-integer conversion: leading blanks, an optional sign,
// decimal digits or, after '$', 'x', 'X' or "0x", hexadecimal digits. Anything
// else, and overflow, raises EConvertError.
int StrToInt(const std::string &text);
