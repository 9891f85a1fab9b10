#pragma once
// The error codes the emulated functions and the runtime's text files report:
// the Windows system codes an errno stands for, and the runtime's own codes
// for the end of a file, a full disk and the misuse of a text file. The error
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
inline constexpr int AlreadyExists = 183;
inline constexpr int FileNameTooLong = 206;
inline constexpr int RequestAborted = 1235;

// The runtime's input/output codes.
inline constexpr int ReadBeyondEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int FileNotOpen = 103;
inline constexpr int NotOpenForInput = 104;
inline constexpr int NotOpenForOutput = 105;
inline constexpr int InvalidNumericInput = 106;

} // namespace wincode
