#pragma once
// The few Windows scalar types the emulated functions keep in their signatures.
#include <cstdint>

namespace winapi {

using BOOL = int;
using DWORD = std::uint32_t;

} // namespace winapi

// The engine names the Windows API as Windows does. Here the names come from
// namespace winapi, the Linux implementation; a Windows build takes them from
// the system's own headers instead.
#ifndef _WIN32
using winapi::BOOL;
using winapi::DWORD;
#endif
