// DecodeLocation on any text: raises only the conversion error, never grows
// the text (every escape stands for one character), and what ReplaceAll then
// makes of it holds no "/". The one-pass path of a location gives the same
// path, the same flag and the same error; a location with a character outside
// Windows-1252 has its two spellings.
#include "engine/texthelpers.h"
#include "fuzz_support.h"
#include "iTunesPlugs.h"
#include "winapi/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string location(reinterpret_cast<const char *>(data), size);
    std::string decoded;
    bool outside = false;
    bool outsideInOnePass = false;
    try {
        decoded = DecodeLocation(location, outside);
    } catch (const EConvertError &) {
        try {
            engine::pathOfLocation(location, outsideInOnePass);
            fuzzsupport::fail("the one-pass path took a location DecodeLocation refuses");
        } catch (const EConvertError &) { }
        return 0;
    }
    if (engine::pathOfLocation(location, outsideInOnePass) != ReplaceAll(decoded, "/", "\\")
        || outsideInOnePass != outside)
        fuzzsupport::fail("the one-pass path differs from DecodeLocation and ReplaceAll");
    if (outside) {
        // The two spellings of such a path: the same error as DecodeLocation
        // (none here), one "_" for the bytes of each character it lacks.
        std::string underscored;
        std::string exact;
        try {
            engine::outsideCp1252Paths(location, underscored, exact);
        } catch (const EConvertError &) {
            fuzzsupport::fail("the spellings refused a location DecodeLocation took");
        }
        if (underscored.size() >= decoded.size() || underscored.find('_') == std::string::npos)
            fuzzsupport::fail("no character outside Windows-1252 became one \"_\"");
    }
    if (decoded.size() > location.size())
        fuzzsupport::fail("decoded text longer than the location");
    const std::string path = ReplaceAll(decoded, "/", "\\");
    if (path.find('/') != std::string::npos)
        fuzzsupport::fail("a slash survived ReplaceAll");
    if (path.size() != decoded.size())
        fuzzsupport::fail("ReplaceAll of one character changed the length");
    const std::string name = ExtractName(path);
    if (name.find('\\') != std::string::npos || name.size() > path.size())
        fuzzsupport::fail("ExtractName kept a backslash");
    return 0;
}
