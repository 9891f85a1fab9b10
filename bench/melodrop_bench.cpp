// Runs one phase of the engine on given data and prints what it did and how
// long it took as one line of JSON. The harness (compare.py) starts it as a
// whole process, side by side with the tools it is compared with (and, for
// the memory rows, under GNU time, which reports the process's peak resident
// size).
//
//   resolve <library> <playlist> [--print FILE]   ResolvePlaylist
//   list <library> [--print FILE]                 ListPlaylists
//   update <entries-file> <drive> <subdir>        UpdatePlayer (a line: a path, or a path, a tab and the
//                                                 size the library records for its file)
//
// The playlist name is given as the library file writes it (UTF-8, escapes not
// decoded). An entries file holds one Windows-1252 path a line (LF), as
// `resolve --print` writes them. Paths with drive letters resolve through the
// drive folders of $XDG_CONFIG_HOME/melodrop/drives. On Windows the paths are
// the system's, in the ANSI code page as Windows hands them over; the
// playlist name is taken from the wide command line and spelt in UTF-8.
#ifdef _WIN32
// The system's headers first: the layer's names then stay in namespace winapi.
#include "winapi/windows/win32.h"

#include <shellapi.h>
#endif

#include "iTunesPlugs.h"
#include "winapi/errors.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The playlist name, argument `index`, in UTF-8 on every system.
std::string playlistArgument(char **argv, int index)
{
#ifdef _WIN32
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::string name;
    if (wide && index < count) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide[index], -1, nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            name.resize(static_cast<std::size_t>(bytes));
            WideCharToMultiByte(CP_UTF8, 0, wide[index], -1, name.data(), bytes, nullptr, nullptr);
            name.pop_back(); // the closing NUL
        }
    }
    LocalFree(wide);
    return name;
#else
    return argv[index];
#endif
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void usage()
{
    std::cerr << "usage: melodrop_bench resolve <library> <playlist> [--print FILE]\n"
                 "       melodrop_bench list <library> [--print FILE]\n"
                 "       melodrop_bench update <entries-file> <drive> <subdir>\n";
    std::exit(2);
}

void writeLines(const std::string &path, const std::vector<std::string> &lines)
{
    std::ofstream out(path, std::ios::binary);
    for (const std::string &line : lines)
        out << line << '\n';
    if (!out) {
        std::cerr << "melodrop_bench: cannot write " << path << "\n";
        std::exit(1);
    }
}

class CollectingList : public PlaylistList
{
public:
    void clear() override { names.clear(); }
    void add(const std::string &name) override { names.push_back(name); }
    std::vector<std::string> names;
};

int resolve(int argc, char **argv)
{
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "--print") == 0))
        usage();
    const auto start = Clock::now();
    const std::vector<PlaylistEntry> entries = ResolvePlaylist(argv[2], playlistArgument(argv, 3));
    const double seconds = secondsSince(start);
    std::size_t empty = 0;
    for (const PlaylistEntry &e : entries)
        empty += e.path.empty() ? 1 : 0;
    if (argc == 6) {
        std::vector<std::string> paths;
        paths.reserve(entries.size());
        for (const PlaylistEntry &e : entries)
            paths.push_back(e.path);
        writeLines(argv[5], paths);
    }
    std::printf("{\"entries\": %zu, \"empty\": %zu, \"seconds\": %.9f}\n", entries.size(), empty, seconds);
    return 0;
}

int list(int argc, char **argv)
{
    if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--print") == 0))
        usage();
    CollectingList names;
    const auto start = Clock::now();
    ListPlaylists(argv[2], names);
    const double seconds = secondsSince(start);
    if (argc == 5)
        writeLines(argv[4], names.names);
    std::printf("{\"playlists\": %zu, \"seconds\": %.9f}\n", names.names.size(), seconds);
    return 0;
}

int update(int argc, char **argv)
{
    if (argc != 5)
        usage();
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::cerr << "melodrop_bench: cannot read " << argv[2] << "\n";
        return 1;
    }
    std::vector<PlaylistEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        PlaylistEntry e;
        e.trackId = static_cast<int>(entries.size()) + 1;
        // "path" or "path<TAB>size": the size the library records for the file.
        const std::size_t tab = line.find('\t');
        e.path = line.substr(0, tab);
        if (tab != std::string::npos)
            e.librarySize = std::strtoull(line.c_str() + tab + 1, nullptr, 10);
        entries.push_back(std::move(e));
    }
    const auto start = Clock::now();
    const SyncReport report = UpdatePlayer(entries, argv[3], argv[4]);
    const double seconds = secondsSince(start);
    std::printf("{\"entries\": %d, \"not_copied\": %d, \"seconds\": %.9f}\n", report.entryCount, report.notCopiedCount,
                seconds);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        usage();
    const std::string_view command = argv[1];
    try {
        if (command == "resolve")
            return resolve(argc, argv);
        if (command == "list")
            return list(argc, argv);
        if (command == "update")
            return update(argc, argv);
    } catch (const EMelodropError &e) {
        // Windows-1252 message, printed as it is.
        std::cerr << "melodrop_bench: " << e.message() << "\n";
        return 1;
    }
    usage();
}
