// One player update as a process of its own, for the tests that watch its
// system calls from outside:
//   melodrop_sync_once <file of source paths, one a line> <player drive> <sub-directory, as "Musik\">
// The drives are those of the Windows directory the environment names.
#include "iTunesPlugs.h"
#include "winapi/errors.h"

#include <cstdio>
#include <fstream>
#include <iostream>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "usage: melodrop_sync_once <sources> <drive> <sub-directory>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<PlaylistEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        PlaylistEntry entry;
        entry.trackId = static_cast<int>(entries.size()) + 1;
        entry.path = line;
        entries.push_back(std::move(entry));
    }
    try {
        const SyncReport report = UpdatePlayer(entries, argv[2], argv[3]);
        std::printf("%d %d %d\n", report.entryCount, report.copiedCount, report.notCopiedCount);
        return syncSucceeded(report) ? 0 : 1;
    } catch (const EMelodropError &e) {
        std::cerr << "melodrop_sync_once: " << e.message() << "\n";
        return 3;
    }
}
