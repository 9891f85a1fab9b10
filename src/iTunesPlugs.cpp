// The sync run as a whole and the text of its result. The parts live in
// engine/: the text helpers, the library reader and the track table, the
// resolution, and the player update's plan and its execution.
#include "iTunesPlugs.h"

#include "texts.h"

SyncReport SyncPlaylist(const std::string &libraryPath, const std::string &playerDrive,
                        const std::string &playlistName, const std::string &subDirectory)
{
    const std::vector<PlaylistEntry> entries = ResolvePlaylist(libraryPath, playlistName);
    return UpdatePlayer(entries, playerDrive, subDirectory);
}

bool syncSucceeded(const SyncReport &report)
{
    return report.notCopiedCount == 0;
}

std::string syncReportText(const SyncReport &report)
{
    if (syncSucceeded(report))
        return texts::Completed;
    std::string text = texts::format(texts::CompletedWithFailures, report.notCopiedCount, report.entryCount);
    for (const std::string &line : report.notCopied)
        text += "\n" + line;
    if (report.notCopiedCount > static_cast<int>(report.notCopied.size()))
        text += std::string("\n") + texts::MoreFailures;
    return text;
}
