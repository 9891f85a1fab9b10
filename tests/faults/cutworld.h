#pragma once
// A sync run worth cutting short: a PC (C:) with music files of random bytes,
// some larger than one copy step, a library with the playlist "Mix", and a
// player (E:) an earlier run filled: a file the playlist still holds, one the
// user deleted by hand, one that left the playlist, the user's own file, and
// files outside the music folder and outside the player.
//
// The checks say what must hold after any cut, and after the clean run that
// follows it; they return a description of every failure, empty when all holds.
#include "itunesplugs_testlib.h"
#include "winapi/files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace cutworld {

namespace fs = std::filesystem;

// Windows-1252 name of the accented title, and its UTF-8 spelling on disk.
inline const std::string kFuenf = "f\xFCnf.mp3";
inline const std::string kFuenfDisk = "f\xC3\xBCnf.mp3";

// The same bytes for the same seed and size; made once per process, since the
// tests build many worlds.
inline const std::string &randomBytes(std::size_t size, std::uint32_t seed)
{
    static std::map<std::pair<std::size_t, std::uint32_t>, std::string> made;
    std::string &bytes = made[{size, seed}];
    if (bytes.size() != size) {
        std::mt19937_64 rng(seed);
        bytes.resize(size);
        for (std::size_t i = 0; i < size; i += 8) {
            const std::uint64_t r = rng();
            std::memcpy(bytes.data() + i, &r, std::min<std::size_t>(8, size - i));
        }
    }
    return bytes;
}

// A file's bytes as a short key: size and a 64-bit FNV-style hash over words. The worlds hold
// megabytes; comparing keys keeps the checks quick.
class ContentKey
{
public:
    // Eight bytes per step; the pieces handed in must be whole words except the last.
    void add(const char *data, std::size_t size)
    {
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, data + i, 8);
            m_hash = (m_hash ^ word) * 1099511628211ull;
        }
        for (; i < size; ++i)
            m_hash = (m_hash ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
        m_size += size;
    }
    std::string str() const { return "f " + std::to_string(m_size) + " " + std::to_string(m_hash); }

private:
    std::uint64_t m_hash = 14695981039346656037ull;
    std::size_t m_size = 0;
};

inline std::string keyOf(std::string_view bytes)
{
    ContentKey key;
    key.add(bytes.data(), bytes.size());
    return key.str();
}

inline std::string keyOfFile(const fs::path &path)
{
    ContentKey key;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "unreadable";
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        key.add(buffer, static_cast<std::size_t>(in.gcount()));
    return key.str();
}

// Every file and folder below dir by relative path ("d" for folders, "l" and
// the target for links, the content key for files), links not followed.
inline std::map<std::string, std::string> state(const fs::path &dir)
{
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::u8string relative = it->path().lexically_relative(dir).generic_u8string();
        const std::string rel(relative.begin(), relative.end());
        if (it->is_symlink())
            out[rel] = "l " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            out[rel] = "d";
        else
            out[rel] = keyOfFile(it->path());
    }
    return out;
}

inline std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class CutWorld
{
public:
    // extraTracks more titles of extraSize bytes each make a longer run.
    explicit CutWorld(int extraTracks = 0, std::size_t extraSize = 0)
    {
        pc = world.mapDrive('C');
        player = world.mapDrive('E');
        outside = world.root() / "outside";

        struct Source
        {
            std::string album;
            std::string name; // Windows-1252
            std::string disk; // UTF-8
            std::size_t size;
            std::string onPlayer = {}; // its name on the player (UTF-8) when not its own
        };
        // Album B's "eins.mp3" takes its album's name beside album A's.
        std::vector<Source> sources = {
            {"A", "eins.mp3", "eins.mp3", 40000},
            {"A", "zwei.mp3", "zwei.mp3", 30000},
            {"B", "drei.mp3", "drei.mp3", 150000},
            {"B", "vier.mp3", "vier.mp3", 70000},
            {"B", "eins.mp3", "eins.mp3", 20000, "eins (B).mp3"},
            {"A", kFuenf, kFuenfDisk, 10000},
        };
        for (int i = 0; i < extraTracks; ++i) {
            const std::string name = "extra-" + std::to_string(100 + i) + ".mp3";
            sources.push_back({"C", name, name, extraSize});
        }

        testlib::LibraryText library;
        std::vector<std::string> items;
        for (std::size_t i = 0; i < sources.size(); ++i) {
            const Source &s = sources[i];
            const std::string bytes = randomBytes(s.size, static_cast<std::uint32_t>(1000 + i));
            TempWorld::writeFile(pc / "Musik" / pathOfUtf8(s.album) / pathOfUtf8(s.disk), bytes);
            const std::string id = std::to_string(200 + i);
            library.tracks.push_back({id, "C:/Musik/" + s.album + "/" + urlPath(s.disk)});
            items.push_back(id);
            m_index.push_back(s.onPlayer.empty() ? s.name : s.onPlayer);
            m_expectedMusic[s.onPlayer.empty() ? s.disk : s.onPlayer] = bytes;
        }
        library.playlists.push_back({"Mix", items});
        TempWorld::writeFile(pc / "iTunes" / "iTunes Music Library.xml", library.text());

        // The earlier run: eins is there, zwei was deleted by hand, alt left the playlist.
        TempWorld::writeFile(player / "Musik" / "eins.mp3", m_expectedMusic["eins.mp3"]);
        TempWorld::writeFile(player / "Musik" / "alt.mp3", "alt");
        TempWorld::writeFile(player / "Musik" / "eigen.mp3", "eigen");
        TempWorld::writeFile(player / ".index.dat", "eins.mp3\r\nzwei.mp3\r\nalt.mp3\r\n");
        TempWorld::writeFile(player / "notiz.txt", "notiz");
        TempWorld::writeFile(player / "Andere" / "x.mp3", "x");
        TempWorld::writeFile(outside / "x", "draussen");
        m_expectedMusic["eigen.mp3"] = "eigen";
        m_offMusicBefore = offMusic();
    }

    SyncReport sync() { return SyncPlaylist("C:\\iTunes\\iTunes Music Library.xml", "E:", "Mix", "Musik\\"); }

    // After a cut: the player can be found, every file under a title's name
    // is whole, every title the run put there is in the player index, nothing
    // outside the music folder changed.
    std::string checkAfterCut() const
    {
        std::string failures;
        if (FileAge("E:\\.index.dat") == -1)
            failures += "no player index\n";
        const std::vector<std::string> index = linesOf(readIfThere(player / ".index.dat"));
        const std::set<std::string> indexed(index.begin(), index.end());
        for (const auto &[name, what] : state(player / "Musik")) {
            if (isCopyTemporaryName(name))
                continue;
            if (name == "alt.mp3") {
                if (what != keyOf("alt"))
                    failures += "alt.mp3 changed\n";
                continue;
            }
            const auto expected = m_expectedMusic.find(name);
            if (expected == m_expectedMusic.end()) {
                failures += "unexpected " + name + "\n";
                continue;
            }
            if (what != keyOf(expected->second))
                failures += name + " is not whole (" + what + ", expected " + keyOf(expected->second) + ")\n";
            if (name != "eins.mp3" && name != "eigen.mp3" && !indexed.count(toIndexName(name)))
                failures += name + " is on the player but in no index\n";
        }
        for (const char *kept : {"eins.mp3", "eigen.mp3"}) {
            if (!fs::exists(player / "Musik" / kept))
                failures += std::string(kept) + " was lost\n";
        }
        failures += compareOffMusic();
        return failures;
    }

    // After a complete run: exactly the playlist's files and index.
    std::string checkComplete(const SyncReport &report) const
    {
        std::string failures;
        std::map<std::string, std::string> expected;
        for (const auto &[name, bytes] : m_expectedMusic)
            expected[name] = keyOf(bytes);
        const std::map<std::string, std::string> music = state(player / "Musik");
        for (const auto &[name, what] : music) {
            if (!expected.count(name))
                failures += "left over: " + name + "\n";
            else if (expected.at(name) != what)
                failures += "wrong bytes: " + name + "\n";
        }
        for (const auto &[name, what] : expected) {
            if (!music.count(name))
                failures += "missing: " + name + "\n";
        }
        std::string index;
        for (const std::string &name : m_index)
            index += name + "\r\n";
        if (readIfThere(player / ".index.dat") != index)
            failures += "player index differs\n";
        if (fs::exists(player / ".index.tmp"))
            failures += "new index left behind\n";
        // Every title is on the player after a complete run.
        if (report.notCopiedCount != 0)
            failures += "report counts " + std::to_string(report.notCopiedCount) + "\n";
        failures += compareOffMusic();
        return failures;
    }

    TempWorld world;
    fs::path pc;
    fs::path player;
    fs::path outside;

private:
    // The URL spelling of a UTF-8 file name, as iTunes writes it.
    static std::string urlPath(const std::string &disk)
    {
        static const char hex[] = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : disk) {
            if (c >= 0x80) {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }

    static std::string toIndexName(const std::string &disk) { return disk == kFuenfDisk ? kFuenf : disk; }

    static std::string readIfThere(const fs::path &path)
    {
        return fs::exists(path) ? TempWorld::readFile(path) : std::string();
    }

    // Everything of the world but the music folder and the two index files.
    std::map<std::string, std::string> offMusic() const
    {
        std::map<std::string, std::string> all = state(world.root());
        const std::string music = fs::relative(player / "Musik", world.root()).string();
        const std::string indexes = fs::relative(player / ".index.", world.root()).string();
        for (auto it = all.begin(); it != all.end();) {
            const std::string &rel = it->first;
            if (rel.compare(0, music.size() + 1, music + "/") == 0 || rel.compare(0, indexes.size(), indexes) == 0
                || rel.compare(0, 4, "cwd/") == 0)
                it = all.erase(it);
            else
                ++it;
        }
        return all;
    }

    std::string compareOffMusic() const
    {
        std::string failures;
        const std::map<std::string, std::string> now = offMusic();
        for (const auto &[rel, what] : now) {
            const auto before = m_offMusicBefore.find(rel);
            if (before == m_offMusicBefore.end())
                failures += "new outside the music folder: " + rel + "\n";
            else if (before->second != what)
                failures += "changed outside the music folder: " + rel + "\n";
        }
        for (const auto &[rel, what] : m_offMusicBefore) {
            if (!now.count(rel))
                failures += "gone outside the music folder: " + rel + "\n";
        }
        return failures;
    }

    std::map<std::string, std::string> m_expectedMusic; // disk name -> bytes after a complete run
    std::vector<std::string> m_index;                   // Windows-1252 names in playlist order
    std::map<std::string, std::string> m_offMusicBefore;
};

} // namespace cutworld
