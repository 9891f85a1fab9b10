#pragma once
// The names of the temporary files a copy is written into before it takes
// its name (isCopyTemporaryName in fileapi.h tells them).
#include <string>

// A fresh name of that form: a fixed beginning and end around eight random
// letters and digits.
std::string copyTemporaryName();
