// StrToInt on any text: a number or the conversion error carrying the text.
// Plain decimal numbers (optional sign, digits) that fit 32 bits must come
// back as themselves; larger ones must fail.
#include "fuzz_support.h"
#include "winapi/convert.h"
#include "winapi/errors.h"

#include <cerrno>
#include <climits>

namespace {

bool isPlainDecimal(const std::string &text)
{
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    bool converted = true;
    int value = 0;
    try {
        value = StrToInt(text);
    } catch (const EConvertError &error) {
        converted = false;
        // The message is built as a C text: it names the text up to a NUL.
        if (error.message().find(text.substr(0, text.find('\0'))) == std::string::npos)
            fuzzsupport::fail("the conversion error does not name the text");
    }
    if (isPlainDecimal(text) && text.size() < 40) {
        errno = 0;
        const long long expected = std::strtoll(text.c_str(), nullptr, 10);
        const bool fits = errno == 0 && expected >= INT_MIN && expected <= INT_MAX;
        if (fits != converted)
            fuzzsupport::fail("a plain decimal number converted against its range");
        if (fits && value != expected)
            fuzzsupport::fail("a plain decimal number converted to another value");
    }
    return 0;
}
