#pragma once
#include <string>

// The value of a hexadecimal digit of either case, or -1 for any other character.
int hexDigitValue(char c);

// The runtime's string-to-integer conversion: leading blanks, an optional sign,
// decimal digits or, after '$', 'x', 'X' or "0x", hexadecimal digits. Anything
// else, and overflow, raises EConvertError.
int StrToInt(const std::string &text);
