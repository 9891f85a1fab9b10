#pragma once
// The error codes the emulated functions and the runtime's text files report:
// the Windows system codes an errno stands for (the last error of the file
// calls), and apart from them, in a type of their own, the runtime's codes for
// the end of a file, a full disk and the misuse of a text file, which only an
// input/output error carries: Windows gives 100-106 other meanings. The error
// table gives each its German message.

namespace wincode {

// Windows system codes.
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3; // also: the folder of the path is missing
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int NotEnoughMemory = 8;
inline constexpr int NotReady = 21;
inline constexpr int GeneralFailure = 31;
inline constexpr int SharingViolation = 32;
inline constexpr int FileExists = 80;
inline constexpr int InvalidParameter = 87;
inline constexpr int HandleDiskFull = 39;
inline constexpr int DiskFull = 112;
inline constexpr int AlreadyExists = 183;
inline constexpr int FileNameTooLong = 206;
inline constexpr int RequestAborted = 1235;

// A Windows code that says the disk is full.
inline constexpr bool isDiskFull(long code)
{
    return code == DiskFull || code == HandleDiskFull;
}

} // namespace wincode

// The runtime's input/output codes.
enum class RuntimeIoCode : int {
    ReadBeyondEnd = 100,
    DiskFull = 101,
    FileNotOpen = 103,
    NotOpenForInput = 104,
    NotOpenForOutput = 105,
    InvalidNumericInput = 106,
};
