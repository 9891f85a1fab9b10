# The sources below the windows, by folder, relative to the project root.
# Shared by the main build, the fault-point build of the tests and the
# fuzzing build in fuzz/. None of them uses Qt.
#
#   src/common   text and index helpers without system calls
#   src/linux    the Linux desktop matters: Windows directory, drive letters
#                and the mount table, Windows paths to native paths
#   src/winapi   the Windows API as the engine calls it; winapi/linux/ holds
#                its Linux implementation, winapi/windows/ the calls of the
#                real one (the Windows build leaves src/linux out)
#   src/engine   (with src/iTunesPlugs and src/texts) the library reading and
#                the sync run
set(MELODROP_COMMON_SOURCES
    src/common/cp1252.cpp
    src/common/composed.cpp
    src/common/xmltext.cpp
    src/common/nameindex.cpp
)
set(MELODROP_LINUX_SOURCES
    src/linux/windowsdir.cpp
    src/linux/paths.cpp
    src/linux/drives.cpp
    src/linux/mountinfo.cpp
    src/linux/desktop.cpp
)
# The Windows API layer: what both systems share, then each system's own.
set(MELODROP_WINAPI_SOURCES
    src/winapi/errors.cpp
    src/winapi/convert.cpp
    src/winapi/inifile.cpp
    src/winapi/profile.cpp
    src/winapi/faults.cpp
    src/winapi/textfile.cpp
    src/winapi/copynames.cpp
    src/winapi/filebytes.cpp
)
if(WIN32)
    list(APPEND MELODROP_WINAPI_SOURCES
        src/winapi/windows/fileapi.cpp
        src/winapi/windows/filebytes.cpp
        src/winapi/windows/folders.cpp
        src/winapi/windows/diskspace.cpp
        src/winapi/windows/largepages.cpp
        src/winapi/windows/nativepath.cpp
        src/winapi/windows/profile.cpp
        src/winapi/windows/settingsplace.cpp
        src/winapi/windows/textfile.cpp
    )
    # On Windows the system is the Windows API itself: no drive table.
    set(MELODROP_LINUX_SOURCES)
else()
    list(APPEND MELODROP_WINAPI_SOURCES
        src/winapi/linux/copies.cpp
        src/winapi/linux/fileapi.cpp
        src/winapi/linux/filebytes.cpp
        src/winapi/linux/folders.cpp
        src/winapi/linux/diskspace.cpp
        src/winapi/linux/lasterror.cpp
        src/winapi/linux/largepages.cpp
        src/winapi/linux/profile.cpp
        src/winapi/linux/settingsplace.cpp
        src/winapi/linux/textfile.cpp
    )
endif()
set(MELODROP_ENGINE_SOURCES
    src/texts.cpp
    src/iTunesPlugs.cpp
    src/engine/texthelpers.cpp
    src/engine/libraryreader.cpp
    src/engine/tracktable.cpp
    src/engine/resolution.cpp
    src/engine/playernames.cpp
    src/engine/updateplan.cpp
    src/engine/oldindex.cpp
    src/engine/roomplan.cpp
    src/engine/syncreport.cpp
    src/engine/copybatches.cpp
    src/engine/playerupdate.cpp
    src/engine/notcopied.cpp
    src/engine/updateplayer.cpp
    src/engine/musicfolder.cpp
)
set(MELODROP_CORE_SOURCES
    ${MELODROP_ENGINE_SOURCES}
    ${MELODROP_WINAPI_SOURCES}
    ${MELODROP_LINUX_SOURCES}
    ${MELODROP_COMMON_SOURCES}
)

# The window logic: the face both windows call (MainLogic), the settings
# files, the player's detection, the sync session and its run on a thread of
# its own. The standard library and the layers above only; no toolkit.
set(MELODROP_LOGIC_SOURCES
    src/logic/mainlogic.cpp
    src/logic/player.cpp
    src/logic/settings.cpp
    src/logic/syncrun.cpp
    src/logic/syncsession.cpp
)
