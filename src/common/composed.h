#pragma once
// Unicode's composed form (NFC) where it lands in Windows-1252. macOS and
// some taggers write an accented letter as the letter and a combining mark
// ("U" and U+0308); the composed form has one character for it ("Ü"), and
// for every accented letter of Windows-1252 that character has a byte there.
// One table for both systems, so that a title gets the same name on the
// player whichever PC synced it.
#include <cstddef>

// A mark whose canonical combining class is not 0 (it attaches to the
// character before it): the combining blocks of Unicode.
bool isCombiningMark(char32_t codePoint);

// The Windows-1252 byte of the character that `base` (a Windows-1252 byte)
// followed by `mark` composes to, as NFC composes them; -1 when the pair
// composes to nothing Windows-1252 has.
int composedCp1252(unsigned char base, char32_t mark);

// The Windows-1252 byte that NFC puts for a character standing alone (the
// Angstrom sign is "Å", the Kelvin sign "K"); -1 when there is none.
int canonicalCp1252(char32_t codePoint);
