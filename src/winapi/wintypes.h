#pragma once
// The few Windows scalar types the emulated functions keep in their signatures.
#include <cstdint>

namespace winapi {

using BOOL = int;
using DWORD = std::uint32_t;

} // namespace winapi

// The engine names the Windows API as Windows does; the names come from
// namespace winapi on both systems (on Windows its functions call the
// system's own). The files of the Windows implementation include <windows.h>,
// which has the same names: they define MELODROP_WINDOWS_HEADERS first
// (winapi/windows/win32.h) and name this layer's as winapi::.
#ifndef MELODROP_WINDOWS_HEADERS
using winapi::BOOL;
using winapi::DWORD;
#endif
