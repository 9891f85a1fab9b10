#include "common/composed.h"

#include <string_view>

namespace {

// The letters each mark composes with, and what each pair becomes: the
// accented letters of Windows-1252 by their canonical decompositions.
struct MarkRow
{
    char32_t mark;
    std::string_view letters;
    std::string_view composed; // Windows-1252, one byte for each letter
};

constexpr MarkRow kRows[] = {
    {0x0300, "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},           // grave
    {0x0301, "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"}, // acute
    {0x0302, "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},           // circumflex
    {0x0303, "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},                               // tilde
    {0x0308, "AEIOUYaeiouy", "\xC4\xCB\xCF\xD6\xDC\x9F\xE4\xEB\xEF\xF6\xFC\xFF"}, // diaeresis
    {0x030A, "Aa", "\xC5\xE5"},                                                   // ring above
    {0x030C, "SZsz", "\x8A\x8E\x9A\x9E"},                                         // caron
    {0x0327, "Cc", "\xC7\xE7"},                                                   // cedilla
};

} // namespace

bool isCombiningMark(char32_t cp)
{
    return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) || (cp >= 0x1DC0 && cp <= 0x1DFF)
           || (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F);
}

int composedCp1252(unsigned char base, char32_t mark)
{
    // The two old tone marks stand for grave and acute.
    if (mark == 0x0340 || mark == 0x0341)
        mark -= 0x40;
    for (const MarkRow &row : kRows) {
        if (row.mark != mark)
            continue;
        const std::size_t at = row.letters.find(static_cast<char>(base));
        return at == std::string_view::npos ? -1 : static_cast<unsigned char>(row.composed[at]);
    }
    return -1;
}

int canonicalCp1252(char32_t cp)
{
    switch (cp) {
    case 0x037E: // Greek question mark
        return ';';
    case 0x0387: // Greek ano teleia
        return 0xB7;
    case 0x1FEF: // Greek varia
        return '`';
    case 0x1FFD: // Greek oxia
        return 0xB4;
    case 0x212A: // Kelvin sign
        return 'K';
    case 0x212B: // Angstrom sign
        return 0xC5;
    default:
        return -1;
    }
}
