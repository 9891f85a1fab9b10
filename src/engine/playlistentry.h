#pragma once
// One item of a playlist as the resolution gives it to the player update.
#include <cstdint>
#include <string>

// One playlist item after resolution: the decoded Windows path of its source
// file (beside the library when its Music Folder moved there), empty when its
// track has no location.
struct PlaylistEntry
{
    int trackId = 0;
    // In Windows-1252; when outsideCp1252, each character that Windows-1252
    // does not have stands as one "_".
    std::string path;
    // Its location held a character that Windows-1252 does not have.
    bool outsideCp1252 = false;
    // When outsideCp1252: the same Windows path in UTF-8 as the file system
    // spells it (drive letter and backslashes, moved as path is), the one that
    // reaches the file (toNativePathUtf8); empty otherwise.
    std::string exactPath;
    // The size of its file as the library records it ("Size"), 0 when it
    // names none: a copy of that size on the player is this title's.
    std::uint64_t librarySize = 0;
};
