// The sync run as a whole and the text of its result. The parts live in
// engine/: the text helpers, the library reader and the track table, the
// resolution, and the player update's plan and its execution.
#include "iTunesPlugs.h"

#include "texts.h"

SyncReport SyncPlaylist(const std::string &libraryPath, const std::string &playerDrive,
                        const std::string &playlistName, const std::string &subDirectory, const SyncOptions &options)
{
    if (options.progress)
        options.progress->readingLibrary();
    const std::vector<PlaylistEntry> entries = ResolvePlaylist(libraryPath, playlistName);
    return UpdatePlayer(entries, playerDrive, subDirectory, options, playlistName);
}

bool syncSucceeded(const SyncReport &report)
{
    return report.notCopiedCount == 0 && !report.cancelled;
}

std::string syncReportText(const SyncReport &report)
{
    if (report.cancelled)
        return texts::format(texts::Cancelled, report.copiedCount, report.plannedCopies);
    if (syncSucceeded(report))
        return std::string(texts::Completed) + "\n"
               + texts::format(texts::CompletedCounts, report.copiedCount, report.deletedCount,
                               report.alreadyThereCount);
    std::string text = texts::format(report.notCopiedCount == 1 ? texts::CompletedWithFailure
                                                                : texts::CompletedWithFailures,
                                     report.notCopiedCount, report.entryCount);
    for (const std::string &line : report.notCopied)
        text += "\n" + line;
    if (report.notCopiedCount > static_cast<int>(report.notCopied.size()))
        text += std::string("\n") + texts::MoreFailures;
    return text;
}

std::string syncReportDetails(const SyncReport &report)
{
    std::string text;
    for (const std::string &line : report.allNotCopied) {
        if (!text.empty())
            text += "\n";
        text += line;
    }
    return text;
}
