/*
 * Converts character by character through the cp1252 table functions, in both directions.
 */
#include "forms/ansi.h"

#include "common/cp1252.h"

QString fromAnsi(const std::string &text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    // The cast to unsigned char matters where char is signed: 0xE4 would otherwise arrive as -28.
    for (char c : text)
        result.append(QChar(static_cast<char16_t>(cp1252ToUnicode(static_cast<unsigned char>(c)))));
    return result;
}

std::string toAnsi(const QString &text)
{
    std::string result;
    result.reserve(static_cast<std::size_t>(text.size()));
    // Code points, not UTF-16 units: a character outside the BMP is one '?'.
    for (char32_t codePoint : text.toUcs4()) {
        // A negative result means the code point has no byte.
        const int byte = unicodeToCp1252(codePoint);
        result += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return result;
}
