#pragma once
// The file side of the profile functions, one implementation per system
// (winapi/linux/profile.cpp, winapi/windows/profile.cpp); the text side, the
// same on both, is winapi/profile.cpp over profiletext.h. A native path here
// is UTF-8 on both systems.
#include <optional>
#include <string>

namespace profilefile {

enum class Load {
    Loaded,
    Missing,
    Failed // the last error tells why
};

// Where the file of a profile file name is: a bare name in the Windows
// directory. Nothing when the name leads nowhere.
std::optional<std::string> nativePath(const char *fileName);
Load load(const std::string &nativePath, std::string &bytes);
// Before the first write to the file: false, with the last error set, when
// it may not be written there (the Windows directory cannot be made, or a
// link leads off its drive).
bool prepareWrite(const char *fileName);
// A file that the system would refuse to open for writing (its read-only
// attribute); the last error set when so.
bool isReadOnly(const std::string &nativePath);
// Replaces the file in one step: a failure leaves the old one as it was.
bool replace(const std::string &nativePath, const std::string &bytes);

enum class Failure {
    FileNotFound,
    AccessDenied,
    InvalidParameter
};
// Sets the last error the system gives for the failure.
void fail(Failure failure);

} // namespace profilefile
