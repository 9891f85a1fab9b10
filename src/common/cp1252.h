#pragma once
// Windows-1252 <-> Unicode. The five bytes that the code page leaves undefined
// (81, 8D, 8F, 90, 9D) map to the C1 control of the same number, so all 256
// bytes round-trip.
#include <cstddef>
#include <string>
#include <string_view>

char32_t cp1252ToUnicode(unsigned char byte);
// -1 when the code point has no Windows-1252 byte.
int unicodeToCp1252(char32_t codePoint);

// Appends one code point in UTF-8.
void appendUtf8(std::string &out, char32_t codePoint);

std::string cp1252ToUtf8(std::string_view text);
// Characters without a Windows-1252 byte become '?'; invalid UTF-8 bytes are taken as Windows-1252.
std::string utf8ToCp1252(std::string_view text);

// Every character written as the percent escapes of its UTF-8 bytes with
// upper-case hexadecimal digits ("%E2%80%93", "%C3%B1") becomes its
// Windows-1252 byte ("\x96", "\xF1"). A character that has no byte there keeps
// its escapes, and outsideCp1252 is set; every other escape (a single byte,
// lower-case digits, bytes that are no UTF-8) stays as it is.
std::string decodeEscapedUtf8(std::string_view text, bool &outsideCp1252);
// The character whose escapes start at text[at], as decodeEscapedUtf8 takes
// it: `length` receives the length of its escapes (0 when none starts there),
// the result is its Windows-1252 byte, or -1 (also when it has none).
int escapedUtf8CharAt(std::string_view text, std::size_t at, std::size_t &length);
