#pragma once
// Helpers for the library and sync tests: library files in the layout iTunes
// writes, a list that records what ListPlaylists gives it, and a world with a
// PC drive C: holding the music and a player drive E:.
#include "iTunesPlugs.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testlib {

namespace fs = std::filesystem;

class RecordingList : public PlaylistList
{
public:
    void clear() override
    {
        names.clear();
        ++clears;
    }
    void add(const std::string &name) override { names.push_back(name); }

    std::vector<std::string> names;
    int clears = 0;
};

// Builds a library file line by line: tab-indented, one element per line.
class LibraryText
{
public:
    struct Track
    {
        std::string id;                      // as written in the track key line
        std::optional<std::string> location; // the URL path after "file://localhost/"
    };
    struct Playlist
    {
        std::string name;                              // as written between the tags
        std::optional<std::vector<std::string>> items; // nothing: no item array at all
    };

    std::vector<Track> tracks;
    std::vector<Playlist> playlists;
    std::optional<std::string> musicFolder; // the URL path after "file://localhost/"
    // The text of a track's Size line by track id, written before its
    // Location as iTunes does, or after it; a track in neither has none.
    std::map<std::string, std::string> sizes;
    std::map<std::string, std::string> sizesAfterLocation;

    std::vector<std::string> lines() const
    {
        std::vector<std::string> out = {
            R"(<?xml version="1.0" encoding="UTF-8"?>)",
            R"(<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)",
            R"(<plist version="1.0">)",
            "<dict>",
            "\t<key>Major Version</key><integer>1</integer>",
            "\t<key>Application Version</key><string>10.1.1</string>",
        };
        if (musicFolder)
            out.push_back("\t<key>Music Folder</key><string>file://localhost/" + *musicFolder + "</string>");
        out.push_back("\t<key>Tracks</key>");
        out.push_back("\t<dict>");
        for (const Track &t : tracks) {
            out.push_back("\t\t<key>" + t.id + "</key>");
            out.push_back("\t\t<dict>");
            out.push_back("\t\t\t<key>Track ID</key><integer>" + t.id + "</integer>");
            out.push_back("\t\t\t<key>Name</key><string>Titel " + t.id + "</string>");
            if (const auto size = sizes.find(t.id); size != sizes.end())
                out.push_back("\t\t\t<key>Size</key><integer>" + size->second + "</integer>");
            if (t.location)
                out.push_back("\t\t\t<key>Location</key><string>file://localhost/" + *t.location + "</string>");
            if (const auto size = sizesAfterLocation.find(t.id); size != sizesAfterLocation.end())
                out.push_back("\t\t\t<key>Size</key><integer>" + size->second + "</integer>");
            out.push_back("\t\t\t<key>Library Folder Count</key><integer>-1</integer>");
            out.push_back("\t\t</dict>");
        }
        out.push_back("\t</dict>");
        out.push_back("\t<key>Playlists</key>");
        out.push_back("\t<array>");
        for (const Playlist &p : playlists) {
            out.push_back("\t\t<dict>");
            out.push_back("\t\t\t<key>Name</key><string>" + p.name + "</string>");
            out.push_back("\t\t\t<key>Playlist ID</key><integer>4711</integer>");
            out.push_back("\t\t\t<key>All Items</key><true/>");
            if (p.items) {
                out.push_back("\t\t\t<key>Playlist Items</key>");
                out.push_back("\t\t\t<array>");
                for (const std::string &id : *p.items) {
                    out.push_back("\t\t\t\t<dict>");
                    out.push_back("\t\t\t\t\t<key>Track ID</key><integer>" + id + "</integer>");
                    out.push_back("\t\t\t\t</dict>");
                }
                out.push_back("\t\t\t</array>");
            }
            out.push_back("\t\t</dict>");
        }
        out.push_back("\t</array>");
        out.push_back("</dict>");
        out.push_back("</plist>");
        return out;
    }

    std::string text(const std::string &lineEnd = "\n") const { return join(lines(), lineEnd); }

    static std::string join(const std::vector<std::string> &lines, const std::string &lineEnd = "\n")
    {
        std::string out;
        for (const std::string &line : lines)
            out += line + lineEnd;
        return out;
    }
};

// LF line ends turned into CR LF.
inline std::string withCrLf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Index file content: every name followed by CR LF.
inline std::string indexOf(const std::vector<std::string> &names)
{
    return LibraryText::join(names, "\r\n");
}

// The lines of a TempWorld snapshot, built from what a folder should hold.
class Tree
{
public:
    Tree &dir(const std::string &rel)
    {
        m_lines[rel] = "d " + rel + "/";
        return *this;
    }
    Tree &file(const std::string &rel, const std::string &content)
    {
        std::string shown;
        if (content.size() <= 200) {
            for (char c : content)
                shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        } else {
            shown = "...";
        }
        m_lines[rel] = "f " + rel + " " + std::to_string(content.size()) + " " + shown;
        return *this;
    }
    std::string str() const
    {
        std::string out;
        for (const auto &[rel, line] : m_lines)
            out += line + "\n";
        return out;
    }

private:
    std::map<std::string, std::string> m_lines;
};

// Windows-1252 names of the fixture's files as the player index holds them, and
// their UTF-8 spellings on disk.
inline const std::string kKaese = "01 K\xE4se & Brot.mp3";
inline const std::string kKaeseDisk = "01 K\xC3\xA4se & Brot.mp3";
inline const std::string kStrasse = "02 Stra\xDF"
                                    "e.mp3";
inline const std::string kStrasseDisk = "02 Stra\xC3\x9F"
                                        "e.mp3";
inline const std::string kCafe = "03 Caf\xE9 \xE0 Paris.mp3";
inline const std::string kCafeDisk = "03 Caf\xC3\xA9 \xC3\xA0 Paris.mp3";
inline const std::string kStille = "Stille.mp3";
inline const std::string kGross = "Gro\xDF & Klein.mp3";
inline const std::string kGrossDisk = "Gro\xC3\x9F & Klein.mp3";

// The Windows paths the fixture's locations decode to.
inline const std::string kKaeseEins = "C:\\Musik\\Album Eins\\" + kKaese;
inline const std::string kStrasseEins = "C:\\Musik\\Album Eins\\" + kStrasse;
inline const std::string kKaeseZwei = "C:\\Musik\\Album Zwei\\" + kKaese;
inline const std::string kCafeZwei = "C:\\Musik\\Album Zwei\\" + kCafe;
inline const std::string kStillePath = "C:\\Musik\\" + kStille;
inline const std::string kGrossPath = "C:\\Musik\\" + kGross;

// Named states of the player drive, as TempWorld::snapshot prints them; a test
// adds what else it expects with further calls.
//
// After "Urlaub" (Käse from Album Eins, Straße) was synced into Musik\.
inline Tree playerAfterUrlaub()
{
    return Tree()
        .file(".index.dat", indexOf({kKaese, kStrasse}))
        .dir("Musik")
        .file("Musik/" + kKaeseDisk, "kaese-eins")
        .file("Musik/" + kStrasseDisk, "strasse");
}

// After "urlaub" (Stille alone) was synced into Musik\.
inline Tree playerAfterStille()
{
    return Tree().file(".index.dat", indexOf({kStille})).dir("Musik").file("Musik/" + kStille, "stille");
}

// A PC (drive C:) with the fixture's music files and library, and a player
// (drive E:) with the folder Musik.
class SyncWorld
{
public:
    SyncWorld()
    {
        pc = world.mapDrive('C');
        player = world.mapDrive('E');
        fs::create_directories(player / "Musik");
        TempWorld::writeFile(pc / "Musik" / "Album Eins" / pathOfUtf8(kKaeseDisk), "kaese-eins");
        TempWorld::writeFile(pc / "Musik" / "Album Eins" / pathOfUtf8(kStrasseDisk), "strasse");
        TempWorld::writeFile(pc / "Musik" / "Album Zwei" / pathOfUtf8(kKaeseDisk), "kaese-zwei");
        TempWorld::writeFile(pc / "Musik" / "Album Zwei" / pathOfUtf8(kCafeDisk), "cafe");
        TempWorld::writeFile(pc / "Musik" / kStille, "stille");
        TempWorld::writeFile(pc / "Musik" / pathOfUtf8(kGrossDisk), "gross");
        library = installLibrary(TempWorld::readFile(testData("library-small.xml")));
    }

    // Writes a library file onto the PC and returns its Windows path.
    std::string installLibrary(const std::string &text, const std::string &name = "iTunes Music Library.xml")
    {
        TempWorld::writeFile(pc / "iTunes" / name, text);
        return "C:\\iTunes\\" + name;
    }

    std::string snapshot() const { return TempWorld::snapshot(player); }

    TempWorld world;
    fs::path pc;
    fs::path player;
    std::string library;
};

// A test with the small library on C: and the player on E:, synced into Musik\ by default.
class SyncTest : public testing::Test
{
protected:
    SyncReport sync(const std::string &playlist, const std::string &subDirectory = "Musik\\")
    {
        return SyncPlaylist(w.library, "E:", playlist, subDirectory);
    }

    SyncWorld w;
};

} // namespace testlib
