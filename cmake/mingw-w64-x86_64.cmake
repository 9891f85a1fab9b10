# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (the POSIX threads
# flavour, for std::thread): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs link the C++ runtime, libgcc and winpthread statically: an .exe
# runs on Windows (and under Wine) without DLLs of the compiler beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MELODROP_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MELODROP_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MELODROP_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MELODROP_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MELODROP_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
