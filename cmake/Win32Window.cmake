# The window on Win32 (src/win32): its controls, prompts and desktop as the
# static library melodrop_win32, and MelodropPC.exe with its resources
# (res/win32: icon, logo, version record, manifest). The window logic
# (melodrop_logic) decides; this only shows and asks.
if(NOT TARGET melodrop_logic)
    message(STATUS "The window logic is not built for Windows: no MelodropPC.exe")
    return()
endif()

enable_language(RC)

add_library(melodrop_win32 STATIC
    src/win32/controls.h src/win32/controls.cpp
    src/win32/dialogs.h src/win32/dialogs.cpp
    src/win32/dpi.h src/win32/dpi.cpp
    src/win32/form1.h src/win32/form1.cpp src/win32/form1_compact.cpp src/win32/form1_view.cpp
    src/win32/form2.h src/win32/form2.cpp
    src/win32/instance.h src/win32/instance.cpp
    src/win32/layout.h src/win32/layout.cpp
    src/win32/logo.h src/win32/logo.cpp
    src/win32/windesktop.h src/win32/windesktop.cpp
    src/win32/wtext.h src/win32/wtext.cpp
)
target_include_directories(melodrop_win32 PUBLIC src)
target_link_libraries(melodrop_win32 PUBLIC melodrop_logic
    comctl32 comdlg32 gdi32 user32 shell32 ole32 windowscodecs uuid)

add_executable(MelodropPC WIN32 src/win32/Melodrop.cpp res/win32/MelodropPC.rc)
target_include_directories(MelodropPC PRIVATE src res ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(MelodropPC PRIVATE melodrop_win32)
# wWinMain: the entry takes the W strings.
target_link_options(MelodropPC PRIVATE -municode)
