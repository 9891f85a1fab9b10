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
