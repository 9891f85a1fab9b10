// The names as the windows show them, from any bytes: nothing for text that
// is not UTF-8, else UTF-8 again, never longer than the raw name (every
// reference is longer than its character), and the raw name itself when it
// holds no '&'.
#include "common/xmltext.h"

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string raw(reinterpret_cast<const char *>(data), size);
    const std::optional<std::string> shown = decodeXmlText(raw);
    if (!shown)
        return 0;
    if (shown->size() > raw.size())
        fuzzsupport::fail("the shown name is longer than the raw one");
    if (raw.find('&') == std::string::npos && *shown != raw)
        fuzzsupport::fail("a name without references changed");
    // Its UTF-8 is valid: it decodes once more.
    if (!decodeXmlText(*shown))
        fuzzsupport::fail("the shown name is no valid UTF-8");
    return 0;
}
