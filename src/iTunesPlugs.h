#pragma once
// Library reading, location decoding and the sync run, as the windows see
// them; the parts live in engine/. Works on Windows-1252 texts and Windows
// paths only; no window code and no globals here.
//
//   ReplaceAll, DecodeLocation, ExtractName   engine/texthelpers.h
//   ListPlaylists   library file -> playlist names (for the chooser)   engine/resolution.h
//   SyncPlaylist    = ResolvePlaylist (library file -> entries)          engine/resolution.h
//                   + UpdatePlayer    (entries -> files and index)      engine/playerupdate.h
//   SyncReport and its text                                             engine/syncreport.h
#include "engine/playerupdate.h"
#include "engine/resolution.h"
#include "engine/syncreport.h"
#include "engine/texthelpers.h"

#include <string>

SyncReport SyncPlaylist(const std::string &libraryPath, const std::string &playerDrive, const std::string &playlistName,
                        const std::string &subDirectory, const SyncOptions &options = {});
