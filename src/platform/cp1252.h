#pragma once
// Windows-1252 <-> Unicode. The five bytes that the code page leaves undefined
// (81, 8D, 8F, 90, 9D) map to the C1 control of the same number, so all 256
// bytes round-trip.
#include <string>
#include <string_view>

char32_t cp1252ToUnicode(unsigned char byte);
// -1 when the code point has no Windows-1252 byte.
int unicodeToCp1252(char32_t codePoint);

std::string cp1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 byte become '?'; invalid UTF-8 bytes are taken as Windows-1252.
std::string utf8ToCp1252(std::string_view text);
