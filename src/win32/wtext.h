#pragma once
// Texts at the edge of the screen: the logic speaks UTF-8, the tool's fixed
// texts are Windows-1252 (texts.h), the system takes UTF-16.
#include <string>
#include <string_view>

std::wstring wideOfUtf8(std::string_view utf8);
std::wstring wideOfAnsi(std::string_view cp1252);
std::string utf8OfWide(std::wstring_view wide);
