#pragma once
// What the resolution makes of a track's Location text.
#include <string>
#include <string_view>

namespace engine {

// The track's Windows path: exactly ReplaceAll(DecodeLocation(location,
// outsideCp1252), "/", "\\"), in one pass over the text for the escapes and
// entities a library writes. A text whose escapes the two passes of
// DecodeLocation could read otherwise than one (a "%" without two hexadecimal
// digits, a "&#" without two decimal digits and ";") goes through them.
std::string pathOfLocation(std::string_view location, bool &outsideCp1252);

} // namespace engine
