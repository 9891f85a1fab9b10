// Carrying out the plan of a player update, in an order that a run cut off at
// any step leaves the player with an index of every file the tool placed.
#include "engine/copybatches.h"
#include "engine/updateplan.h"

#include "winapi/errorcodes.h"
#include "winapi/errors.h"
#include "winapi/fileapi.h"
#include "winapi/textfile.h"
#include "texts.h"

#include <algorithm>

namespace engine {

namespace {

class ReportBuilder
{
public:
    // The lines go by the entry they are about: a copy's outcome is known only
    // when its batch is placed, after later entries had their say.
    void add(std::size_t entry, const std::string &line) { m_lines.emplace_back(entry, line); }
    SyncReport &report() { return m_report; }
    SyncReport take(int entryCount)
    {
        std::stable_sort(m_lines.begin(), m_lines.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (auto &[entry, line] : m_lines) {
            ++m_report.notCopiedCount;
            if (m_report.notCopied.size() < 10)
                m_report.notCopied.push_back(line);
            m_report.allNotCopied.push_back(std::move(line));
        }
        m_lines.clear();
        m_report.entryCount = entryCount;
        return std::move(m_report);
    }

private:
    SyncReport m_report;
    std::vector<std::pair<std::size_t, std::string>> m_lines;
};

// The warning's line for a title whose copy failed, with the reason as far as
// it is known.
std::string failedCopyLine(const std::string &name, const PlaylistEntry &entry, DWORD error)
{
    if (entry.outsideCp1252)
        return name + texts::ReasonOutsideCp1252;
    if (!fileSize(entry.path))
        return name + texts::ReasonSourceMissing;
    switch (static_cast<int>(error)) {
    case wincode::DiskFull:
        return name + texts::ReasonNoRoom;
    case wincode::AccessDenied:
        return name + texts::ReasonAccessDenied;
    default:
        return name;
    }
}

bool cancelled(const SyncOptions &options)
{
    return options.cancel && options.cancel->load();
}

// Creates the folder and its parents below the drive's root, where missing.
void createFolder(const UpdatePlan &plan)
{
    const std::string &folder = plan.copyFolder;
    std::size_t at = plan.playerDrive.size() + 1;
    while (at <= folder.size()) {
        std::size_t slash = folder.find('\\', at);
        if (slash == std::string::npos)
            slash = folder.size();
        const std::string part = folder.substr(0, slash);
        if (slash > at && !isFolder(part))
            CreateDirectoryA(part.c_str()); // a failure shows in the copies that follow
        at = slash + 1;
    }
}

// Writes the playlist file under a temporary name and renames it into place
// in one step. Lists the titles on the player in playlist order.
void writePlaylistFile(const UpdatePlan &plan, const std::vector<bool> &onPlayer)
{
    const std::string target = plan.folder + plan.playlistFile;
    const std::string temporary = plan.copyFolder + (plan.copyFolder.back() == '\\' ? "" : "\\")
                                  + ".melodrop-copy-playlist.tmp";
    try {
        TextFile file;
        file.create(temporary);
        file.writeLine(texts::PlaylistFileHeader);
        for (std::size_t k = 0; k < plan.entries.size(); ++k) {
            if (onPlayer[k])
                file.writeLine(plan.entries[k].name);
        }
        file.close();
    } catch (const EMelodropError &) {
        // No room or no access for the list: the titles are what counts, and
        // the old list, if any, stays.
        DeleteFileA(temporary.c_str());
        return;
    }
    // On the disk before it takes its name, as every copy.
    MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

} // namespace

SyncReport CarryOutPlan(const UpdatePlan &plan, const std::vector<PlaylistEntry> &entries,
                        const SyncOptions &options)
{
    ReportBuilder report;
    SyncReport &counts = report.report();
    const int plannedCopies = plan.copyCount();
    counts.plannedCopies = plannedCopies;

    // Room: the copies against what the player has free and what the deletes
    // free. When they fit only after the deletes, the deletes go first; when
    // they do not fit at all, the user is asked before anything changes.
    bool deletesFirst = false;
    std::uint64_t bytesFree = 0;
    if (plan.bytesToCopy > 0
        && GetDiskFreeSpaceExA((plan.playerDrive + "\\").c_str(), &bytesFree) && plan.bytesToCopy > bytesFree) {
        deletesFirst = true;
        const std::uint64_t afterDeletes = bytesFree + plan.bytesFreed;
        if (plan.bytesToCopy > afterDeletes && options.progress
            && !options.progress->syncWithoutRoom(plan.bytesToCopy, afterDeletes)) {
            counts.cancelled = true;
            return report.take(static_cast<int>(entries.size()));
        }
    }

    auto deleteLeavers = [&] {
        PlaylistFileGuard guard(plan);
        for (const std::string &line : plan.deletes) {
            if (guard.guards(line))
                continue;
            if (DeleteFileA((plan.folder + line).c_str()))
                ++counts.deletedCount;
        }
    };

    // Nothing to copy, delete or write, and the index already as it would be
    // written: the run only reports, and changes nothing on the player.
    const bool writesIndexes =
        !plan.indexUnchanged || plannedCopies > 0 || !plan.deletes.empty() || !plan.playlistFile.empty();

    std::vector<bool> onPlayer(plan.entries.size(), false);
    {
        // Declared in this order so that on an error the player index is closed
        // first, as on the ordinary way.
        TextFile newIndex;
        TextFile playerIndex;
        if (writesIndexes) {
            newIndex.create(plan.newIndexPath);
            if (fileExists(plan.playerIndexPath)) {
                playerIndex.openAppend(plan.playerIndexPath);
                // A last line without its line end would swallow the first name written now.
                if (playerIndex.endsWithoutLineEnd())
                    playerIndex.write("\r\n");
            } else {
                playerIndex.create(plan.playerIndexPath);
            }
        }

        // Files that leave go first when the copies need their room; the
        // player index still lists them, so a cut here loses nothing.
        if (deletesFirst)
            deleteLeavers();
        if (plannedCopies > 0 || !plan.playlistFile.empty())
            createFolder(plan);

        // Copies cut off by an earlier run leave temporary files behind.
        removeCopyTemporaries(plan.copyFolder, plan.copyTemporaries);

        // The source of the file under each name as the run goes: the entry
        // whose copy this run made, or for a file that was there before, the
        // first entry that found it. A name whose planned copy failed has no
        // file: the next entry of that name tries its own copy, as the plan
        // would have had it had that copy not been planned.
        struct NameState
        {
            const std::string *source = nullptr;
            bool copyFailed = false;
            bool copyPending = false; // its copy waits in a batch
        };
        std::vector<NameState> names(plan.nameCount);

        // The copies are made durable in batches and take their names in
        // playlist order, each after its index line reached the disk.
        CopyBatches copies(playerIndex, plan.copyFolder, options.cancel,
                           [&](std::size_t k, bool placed, DWORD error) {
                               NameState &state = names[plan.entries[k].nameSlot];
                               state.copyPending = false;
                               if (placed) {
                                   state.source = &entries[k].path;
                                   state.copyFailed = false;
                                   onPlayer[k] = true;
                                   ++counts.copiedCount;
                               } else {
                                   state.copyFailed = true;
                                   report.add(k, failedCopyLine(plan.entries[k].name, entries[k], error));
                               }
                           });

        int copiesDone = 0;
        int copiesTotal = plannedCopies;
        if (options.progress)
            options.progress->copying(0, copiesTotal);
        for (std::size_t k = 0; k < plan.entries.size() && !counts.cancelled; ++k) {
            const PlannedEntry &planned = plan.entries[k];
            const PlaylistEntry &entry = entries[k];
            if (planned.name.empty()) {
                report.add(k, planned.reason == NotPossibleReason::NoLocation
                                  ? texts::format(texts::EntryWithoutLocation, entry.trackId)
                                  : entry.path);
                continue;
            }
            if (!planned.usersFile && writesIndexes)
                newIndex.writeLine(planned.name);
            NameState &state = names[planned.nameSlot];
            // This entry goes by the outcome of the copy under its name.
            if (state.copyPending)
                copies.finish();
            const bool copyNow = planned.action == EntryAction::Copy
                                 || (state.copyFailed && planned.reason != NotPossibleReason::SourceMissing);
            if (copyNow) {
                if (cancelled(options)) {
                    counts.cancelled = true;
                    break;
                }
                if (planned.action != EntryAction::Copy && options.progress)
                    options.progress->copying(copiesDone, ++copiesTotal);
                // The player index is written before the copy: a run cut off
                // during or after the copy still knows the file is the tool's.
                playerIndex.writeLine(planned.name);
                state.copyPending = true;
                if (!copies.add(k, entry.path, plan.folder + planned.name, planned.bytes)) {
                    counts.cancelled = true;
                    break;
                }
                if (options.progress)
                    options.progress->copying(++copiesDone, copiesTotal);
            } else if (planned.reason == NotPossibleReason::SourceMissing) {
                report.add(k, planned.name
                           + (entry.outsideCp1252 ? texts::ReasonOutsideCp1252 : texts::ReasonSourceMissing));
            } else if (!state.source) {
                state.source = &entry.path; // a file that was there before; this entry is the first to find it
                onPlayer[k] = true;
                ++counts.alreadyThereCount;
            } else if (*state.source != entry.path) {
                report.add(k, texts::format(texts::SameFileNameAsOther, planned.name));
            } else {
                onPlayer[k] = true; // the same title once more
            }
        }

        // A cancel stops after the file in hand: the copies made before it
        // still take their names (the one in flight was dropped with its
        // temporary), so no finished work is thrown away.
        copies.finish();
        if (counts.cancelled) {
            // As a cut: the player index lists every file this run placed, and
            // the next run completes. The new index is of no use.
            playerIndex.close();
            newIndex.close();
            DeleteFileA(plan.newIndexPath.c_str());
            return report.take(static_cast<int>(entries.size()));
        }

        if (!plan.playlistFile.empty()) {
            newIndex.writeLine(plan.playlistFile);
            playerIndex.writeLine(plan.playlistFile);
            playerIndex.flushToDisk();
            writePlaylistFile(plan, onPlayer);
        }
        playerIndex.close();
        newIndex.close();
    }

    // The player index must still be there: a player taken away during the
    // copies stops the run here, before anything is deleted.
    {
        TextFile playerIndex;
        playerIndex.openRead(plan.playerIndexPath);
        playerIndex.close();
    }

    if (!deletesFirst)
        deleteLeavers();

    // One step, so that a run cut off at any point leaves a player index; the
    // new index is on the disk before it takes the name, and the name after.
    if (writesIndexes)
        MoveFileExA(plan.newIndexPath.c_str(), plan.playerIndexPath.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return report.take(static_cast<int>(entries.size()));
}

} // namespace engine

SyncReport UpdatePlayer(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                        const std::string &subDirectory, const SyncOptions &options, const std::string &playlistName)
{
    // One run per player: the run holds the player index locked from its
    // first look at the player to the replace of the index. The lock makes
    // the index of a player synced for the first time; it goes again when the
    // run ends before writing to it. Where the file system has no locks, or
    // the index cannot be opened, the run goes on without one and meets the
    // same trouble in its own steps.
    ExclusiveFileLock lock;
    if (lock.take(playerDrive + "\\" + texts::PlayerIndexName, true) == ExclusiveFileLock::Outcome::Busy)
        throw ESyncError(texts::PlayerBusy);

    const std::string playlistFile = options.playlistFile && !playlistName.empty()
                                         ? engine::playlistFileNameFor(playlistName)
                                         : std::string();
    engine::UpdatePlan plan = engine::PlanUpdate(entries, playerDrive, subDirectory, playlistFile);
    // An index made just now for the lock is written as a run writes it: it
    // marks the drive as the player.
    if (lock.madeFile())
        plan.indexUnchanged = false;
    // The new index of a run cut off, or stopped by an error, is of no use.
    DeleteFileA(plan.newIndexPath.c_str());
    try {
        return engine::CarryOutPlan(plan, entries, options);
    } catch (...) {
        // A run stopped by an error leaves no new index behind either; the
        // player index stands as the run left it.
        DeleteFileA(plan.newIndexPath.c_str());
        throw;
    }
}
