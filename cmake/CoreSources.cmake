# The engine and the non-widget platform layer, relative to the project root.
# Shared by the main build and the fuzzing build in fuzz/.
set(MELODROP_CORE_SOURCES
    src/texts.cpp
    src/iTunesPlugs.cpp
    src/engine/texthelpers.cpp
    src/engine/libraryreader.cpp
    src/engine/tracktable.cpp
    src/engine/resolution.cpp
    src/engine/updateplan.cpp
    src/engine/copybatches.cpp
    src/engine/playerupdate.cpp
    src/engine/musicfolder.cpp
    src/platform/errors.cpp
    src/platform/cp1252.cpp
    src/platform/paths.cpp
    src/platform/drives.cpp
    src/platform/profile.cpp
    src/platform/inifile.cpp
    src/platform/textfile.cpp
    src/platform/fileapi.cpp
    src/platform/convert.cpp
    src/platform/xmltext.cpp
    src/platform/faults.cpp
    src/platform/largepages.cpp
    src/platform/nameindex.cpp
)
