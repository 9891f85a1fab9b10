#pragma once
// The few Windows scalar types the emulated functions keep in their signatures.
#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;
