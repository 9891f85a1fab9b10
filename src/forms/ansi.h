#pragma once
// The boundary between the engine's Windows-1252 texts and Qt's Unicode
// strings. Only window code converts; the engine never sees a QString.
#include <QList>
#include <QString>
#include <string>

// Every byte maps to one character, so fromAnsi never loses anything.
QString fromAnsi(const std::string &text);

// Characters that Windows-1252 cannot hold become '?', as the ANSI
// functions of Windows turn them. toAnsi(fromAnsi(s)) == s for every s.
std::string toAnsi(const QString &text);

// A name from the library file (a playlist name, raw bytes as the file holds
// them) as a person reads it: UTF-8 decoded and XML character references
// resolved. A name that is not valid UTF-8 shows byte for byte, as fromAnsi.
// Only for showing: the raw bytes are what is stored and looked for.
QString fromLibraryText(const std::string &raw);
