#pragma once
#include <string>

// The runtime's string-to-integer conversion: leading blanks, an optional sign,
// decimal digits or, after '$', 'x', 'X' or "0x", hexadecimal digits. Anything
// else, and overflow, raises EConvertError.
int StrToInt(const std::string &text);
