#pragma once
// The text helpers of a track's Location: its escapes decoded, its
// separators replaced, its file name taken; and what the resolution makes of
// the Location text in one pass.
#include <string>
#include <string_view>

std::string ReplaceAll(const std::string &text, const std::string &pattern, const std::string &replacement);
std::string DecodeLocation(const std::string &location);
// As above; sets outsideCp1252 (never clears it) when the location holds a
// character, written as the escapes of its UTF-8 bytes, that Windows-1252
// has no byte for: its bytes then stand in the result one by one.
std::string DecodeLocation(const std::string &location, bool &outsideCp1252);
std::string ExtractName(const std::string &path);

namespace engine {

// The track's Windows path: exactly ReplaceAll(DecodeLocation(location,
// outsideCp1252), "/", "\\"), in one pass over the text for the escapes and
// entities a library writes. A text whose escapes the two passes of
// DecodeLocation could read otherwise than one (a "%" without two hexadecimal
// digits, a "&#" without two decimal digits and ";") goes through them.
std::string pathOfLocation(std::string_view location, bool &outsideCp1252);

// The two spellings of a track's Windows path whose location holds a
// character that Windows-1252 has no byte for (pathOfLocation sets
// outsideCp1252 for it): `path` in Windows-1252 with one "_" for each such
// character, `exactPath` in UTF-8 as the file system spells it. Every other
// character is the one pathOfLocation gives, and the same conversion error
// is raised.
void outsideCp1252Paths(std::string_view location, std::string &path, std::string &exactPath);

} // namespace engine
