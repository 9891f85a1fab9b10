#pragma once
// A text of the library file as a person reads it. The engine keeps every
// name as the file's raw bytes (that is what the sync run looks for); the
// windows show them decoded: UTF-8 read as UTF-8, and the XML character
// references that iTunes writes ("&#38;", "&amp;", "&#xE9;", ...) resolved.
#include <optional>
#include <string>
#include <string_view>

// The text in UTF-8 with its character references resolved, in one pass
// ("&#38;#38;" gives "&#38;"). A reference that names no character a name can
// show (a control character, a surrogate, beyond U+10FFFF) or that is not
// well formed stays as written. Nothing when `raw` is not valid UTF-8: such a
// text is no XML text and is shown byte for byte instead.
std::optional<std::string> decodeXmlText(std::string_view raw);
