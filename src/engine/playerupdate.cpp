// Carrying out the plan of a player update, in an order that a run cut off at
// any step leaves the player with an index of every file the tool placed.
#include "engine/playerupdate.h"

#include "engine/roomplan.h"
#include "engine/updateplan.h"

#include "common/cp1252.h"
#include "engine/copybatches.h"
#include "engine/notcopied.h"
#include "engine/texthelpers.h"
#include "texts.h"
#include "winapi/errorcodes.h"
#include "winapi/errors.h"
#include "winapi/files.h"
#include "winapi/textfile.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>

namespace engine {

namespace {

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

bool isCopy(const PlannedEntry &planned)
{
    return planned.action == EntryAction::Copy || planned.action == EntryAction::Replace;
}

// One run of a plan. Its steps, in order: the questions; the player index
// replaced by one that names, after the old lines, every file the run may put
// on the player; the deletes, when the copies need their room; the copies; the
// playlist file; the deletes otherwise; the new index in place of the old.
// The player index is never written to where it stands: a file on a stick is
// replaced whole, in one step. A cancel, or a player that refuses a file,
// ends the copies; the run then settles: the playlist file and the index list
// what is on the player, and nothing is deleted. A player that went away ends
// the run as a report of what it did.
class PlanRun
{
public:
    PlanRun(const UpdatePlan &plan, const std::vector<PlaylistEntry> &entries, const SyncOptions &options,
            ExclusiveFileLock *lock)
        : m_plan(plan), m_entries(entries), m_options(options), m_lock(lock), m_onPlayer(plan.entries.size(), false)
    { }
    SyncReport run();

private:
    bool askFirst();
    bool playerGone() const;
    void fail(PlayerFailure failure, std::string message = {});
    bool goneOnError(const std::function<void()> &step);
    void listNamesFirst();
    void replaceIndex(const std::vector<const std::string *> &lines);
    void deleteLeavers();
    void copyAll();
    bool copyOne(CopyBatches &copies, std::size_t k);
    void copied(std::size_t k, bool placed, DWORD error);
    void followTitles();
    void writePlaylistFile();
    void writeNewIndex();
    void settle();
    void writeSettledIndex();
    void notCopied(std::size_t k, NotCopiedTitle title) { m_notCopied.emplace_back(k, std::move(title)); }
    SyncReport take();

    const UpdatePlan &m_plan;
    const std::vector<PlaylistEntry> &m_entries;
    const SyncOptions &m_options;
    ExclusiveFileLock *m_lock;
    SyncReport m_report;
    std::vector<bool> m_onPlayer;
    std::vector<std::pair<std::size_t, NotCopiedTitle>> m_notCopied;
    std::vector<std::string> m_stillThere; // leavers whose delete failed: still the tool's
    bool m_full = false;                   // a copy met a full player: no further copy starts
    int m_total = 0;
    bool m_playerThere = false; // the player's root was there when the run began
    bool m_indexThere = false;  // and its index, since the run began or made it
};

bool PlanRun::askFirst()
{
    SyncProgress *progress = m_options.progress;
    if (!progress)
        return true;
    if (m_plan.asksBeforeDeleting() && !progress->confirmDeletes(m_plan.deletedTitles, m_plan.copiesToMake()))
        return false;
    if (m_plan.roomShort
        && !progress->syncWithoutRoom(m_plan.bytesToCopy + m_plan.bytesKept, m_plan.bytesFree + m_plan.bytesFreed))
        return false;
    return true;
}

// The player went away: its root, or the index that stood there, is gone.
// A stick pulled, or unmounted, leaves its mount point as an empty folder.
bool PlanRun::playerGone() const
{
    return m_playerThere
           && (!isFolder(m_plan.playerDrive + "\\") || (m_indexThere && !fileExists(m_plan.playerIndexPath)));
}

// The first failure of the player is the one the report names.
void PlanRun::fail(PlayerFailure failure, std::string message)
{
    if (m_report.playerFailure != PlayerFailure::None)
        return;
    m_report.playerFailure = failure;
    m_report.playerMessage = std::move(message);
}

// Runs a step that raises the errors of the index files. A player that went
// away is no error of the run's own: false, and the report says so.
bool PlanRun::goneOnError(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const EInOutError &) {
        if (!playerGone())
            throw;
        fail(PlayerFailure::Gone);
        return false;
    }
}

// Writes the lines as the new index and puts it in the player index's place:
// on the disk before it takes the name, the name on the disk when this
// returns. The run's lock follows it.
void PlanRun::replaceIndex(const std::vector<const std::string *> &lines)
{
    {
        TextFile newIndex;
        newIndex.create(m_plan.newIndexPath);
        for (const std::string *line : lines)
            newIndex.writeLine(*line);
        newIndex.close();
    }
    if (!MoveFileExA(m_plan.newIndexPath.c_str(), m_plan.playerIndexPath.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const int error = static_cast<int>(GetLastError());
        // A player taken away is a missing path, as for every other step.
        raiseInOutError(isFolder(m_plan.playerDrive + "\\") ? error : wincode::PathNotFound);
    }
    if (m_lock && m_lock->follow() == ExclusiveFileLock::Outcome::Busy)
        throw ESyncError(texts::PlayerBusy);
}

// Before anything is copied, the player index names every file the run may
// put on the player: a run cut off at any later step leaves no file of the
// tool's that no index lists.
void PlanRun::listNamesFirst()
{
    std::vector<const std::string *> lines;
    lines.reserve(m_plan.oldIndex.size() + m_plan.entries.size() + 1);
    for (const std::string &line : m_plan.oldIndex)
        lines.push_back(&line);
    const std::size_t old = lines.size();
    for (const PlannedEntry &planned : m_plan.entries) {
        if (isCopy(planned) && (!m_plan.roomShort || planned.fits))
            lines.push_back(&planned.name);
    }
    const std::string &list = m_plan.playlistFile;
    if (!list.empty() && std::find(m_plan.oldIndex.begin(), m_plan.oldIndex.end(), list) == m_plan.oldIndex.end())
        lines.push_back(&list);
    if (lines.size() > old || !fileExists(m_plan.playerIndexPath))
        replaceIndex(lines);
}

void PlanRun::deleteLeavers()
{
    PlaylistFileGuard guard(m_plan);
    for (const std::string &line : m_plan.deletes) {
        if (guard.guards(line))
            continue;
        const std::string target = m_plan.folder + line;
        if (DeleteFileA(target.c_str())) {
            m_report.deletedCount += isPlaylistFileName(line) ? 0 : 1;
            continue;
        }
        // A file that would not go (read-only, or not the player's) stays the tool's.
        const int error = static_cast<int>(GetLastError());
        if (error != wincode::FileNotFound && error != wincode::PathNotFound && fileExists(target))
            m_stillThere.push_back(line);
    }
}

void PlanRun::copied(std::size_t k, bool placed, DWORD error)
{
    if (placed) {
        m_onPlayer[k] = true;
        ++m_report.copiedCount;
        if (m_options.progress)
            m_options.progress->copying(m_report.copiedCount, m_total);
        return;
    }
    if (wincode::isDiskFull(static_cast<long>(error)))
        m_full = true;
    const bool gone = m_report.playerFailure == PlayerFailure::Gone || playerGone();
    CopyFailure failure = judgeFailedCopy(m_entries[k], error, gone);
    if (failure.player != PlayerFailure::None)
        fail(failure.player, failure.title.detail);
    notCopied(k, std::move(failure.title));
}

// False when the run was cancelled.
bool PlanRun::copyOne(CopyBatches &copies, std::size_t k)
{
    const PlannedEntry &planned = m_plan.entries[k];
    if (m_options.progress)
        m_options.progress->beforeCopy();
    if (cancelled(m_options))
        return false;
    // The player failed: no further copy is tried, nor a replace begun.
    if (m_report.playerFailure != PlayerFailure::None) {
        const bool gone = m_report.playerFailure == PlayerFailure::Gone;
        notCopied(k, {titleOf(m_entries[k]), gone ? NotCopiedReason::PlayerGone : NotCopiedReason::PlayerRefused, {}});
        return true;
    }
    const std::string target = m_plan.folder + planned.name;
    // The file of the tool's under the name leaves first; the index lists the
    // name, so a cut here loses nothing the playlist holds.
    if (planned.action == EntryAction::Replace && DeleteFileA(target.c_str()))
        ++m_report.deletedCount;
    if (m_full || (m_plan.roomShort && !planned.fits)) {
        notCopied(k, {titleOf(m_entries[k]), NotCopiedReason::NoRoom, {}});
        return true;
    }
    const PlaylistEntry &entry = m_entries[k];
    const bool exact = !entry.exactPath.empty();
    if (!copies.add(k, exact ? entry.exactPath : entry.path, target, planned.bytes, exact))
        return false;
    const DWORD error = copies.lastError();
    if (wincode::isDiskFull(static_cast<long>(error))) {
        m_full = true;
    } else if (error != 0) {
        // Told with the batch's outcomes; judged now already, so that a
        // player that failed gets no further copy.
        const CopyFailure failure = judgeFailedCopy(entry, error, playerGone());
        if (failure.player != PlayerFailure::None)
            fail(failure.player, failure.title.detail);
    }
    return true;
}

void PlanRun::copyAll()
{
    m_total = m_plan.copiesToMake();
    if (m_options.progress)
        m_options.progress->copying(0, m_total);
    // The copies are made durable in batches and take their names in
    // playlist order, each after its index line reached the disk.
    CopyBatches copies(m_plan.copyFolder, m_options.cancel,
                       [this](std::size_t k, bool placed, DWORD error) { copied(k, placed, error); });
    for (std::size_t k = 0; k < m_plan.entries.size(); ++k) {
        const PlannedEntry &planned = m_plan.entries[k];
        if (isCopy(planned)) {
            // After a cancel the loop goes on only to count what is there.
            if (!m_report.cancelled && !copyOne(copies, k))
                m_report.cancelled = true;
        } else if (planned.action == EntryAction::AlreadyThere) {
            m_onPlayer[k] = true;
            ++m_report.alreadyThereCount;
        } else if (planned.action == EntryAction::NotPossible && planned.title == k) {
            notCopied(k, notPossible(planned, m_entries[k]));
        }
    }
    // A cancel stops after the file in hand: the copies made before it still
    // take their names (the one in flight was dropped with its temporary), so
    // no finished work is thrown away.
    copies.finish();
}

// The later entries of a title are on the player when it is, and are
// reported with it when it is not.
void PlanRun::followTitles()
{
    constexpr std::size_t kNone = ~std::size_t(0);
    std::vector<std::size_t> reported(m_plan.entries.size(), kNone);
    for (std::size_t i = 0; i < m_notCopied.size(); ++i)
        reported[m_notCopied[i].first] = i;
    for (std::size_t k = 0; k < m_plan.entries.size(); ++k) {
        const std::size_t first = m_plan.entries[k].title;
        if (first == k)
            continue;
        m_onPlayer[k] = m_onPlayer[first];
        if (!m_onPlayer[k] && reported[first] != kNone) {
            NotCopiedTitle title = m_notCopied[reported[first]].second;
            m_notCopied.emplace_back(k, std::move(title));
        }
    }
}

// The playlist file under a temporary name, then in place in one step. It
// lists the titles on the player in playlist order. The player index names it
// already.
void PlanRun::writePlaylistFile()
{
    if (m_plan.playlistFile.empty())
        return;
    const std::string target = m_plan.folder + m_plan.playlistFile;
    const std::string temporary = m_plan.copyFolder + (m_plan.copyFolder.back() == '\\' ? "" : "\\")
                                  + ".melodrop-copy-playlist.tmp";
    try {
        TextFile file;
        file.create(temporary);
        file.writeLine(texts::PlaylistFileHeader);
        for (std::size_t k = 0; k < m_plan.entries.size(); ++k) {
            if (m_onPlayer[k])
                file.writeLine(m_plan.entries[k].name);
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

// The new index lists the tool's files on the player: the titles there, the
// leavers that would not go, and the playlist file. It takes the player
// index's place in one step, on the disk before it takes the name.
void PlanRun::writeNewIndex()
{
    std::vector<const std::string *> lines;
    lines.reserve(m_plan.entries.size() + m_stillThere.size() + 1);
    for (std::size_t k = 0; k < m_plan.entries.size(); ++k) {
        if (m_onPlayer[k] && !m_plan.entries[k].usersFile)
            lines.push_back(&m_plan.entries[k].name);
    }
    for (const std::string &line : m_stillThere)
        lines.push_back(&line);
    if (!m_plan.playlistFile.empty() && fileExists(m_plan.folder + m_plan.playlistFile))
        lines.push_back(&m_plan.playlistFile);
    replaceIndex(lines);
}

// After a cancel or a refusal: the playlist file and the player index list
// what is on the player, though the run did not end. Nothing is deleted.
void PlanRun::settle()
{
    writePlaylistFile();
    try {
        goneOnError([this] { writeSettledIndex(); });
    } catch (const EInOutError &) {
        // The index written before the copies stays: it lists every file of
        // the tool's on the player, and the names of copies not made.
    }
}

// The titles on the player, then every other file of the tool's that is
// still there (the old index's files that were not deleted, a file a title
// would have replaced), then the playlist file.
void PlanRun::writeSettledIndex()
{
    std::vector<const std::string *> lines;
    std::unordered_set<std::string_view> listed;
    for (std::size_t k = 0; k < m_plan.entries.size(); ++k) {
        if (m_onPlayer[k] && !m_plan.entries[k].usersFile) {
            lines.push_back(&m_plan.entries[k].name);
            listed.insert(m_plan.entries[k].name);
        }
    }
    for (const std::string &line : m_plan.oldIndex) {
        if (isPlainFileName(line) && !listed.count(line) && fileExists(m_plan.folder + line)) {
            lines.push_back(&line);
            listed.insert(line);
        }
    }
    const std::string &list = m_plan.playlistFile;
    if (!list.empty() && !listed.count(list) && fileExists(m_plan.folder + list))
        lines.push_back(&list);
    replaceIndex(lines);
}

SyncReport PlanRun::take()
{
    std::stable_sort(m_notCopied.begin(), m_notCopied.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[k, title] : m_notCopied)
        m_report.notCopied.push_back(std::move(title));
    m_report.notCopiedCount = static_cast<int>(m_report.notCopied.size());
    m_report.entryCount = static_cast<int>(m_entries.size());
    return std::move(m_report);
}

SyncReport PlanRun::run()
{
    m_report.plannedCopies = m_plan.copiesToMake();
    m_report.playerDrive = m_plan.playerDrive;
    if (!askFirst()) {
        m_report.cancelled = true;
        return take();
    }
    m_playerThere = isFolder(m_plan.playerDrive + "\\");
    m_indexThere = fileExists(m_plan.playerIndexPath);
    // Nothing to copy, delete or write, and the index already as it would be
    // written: the run only reports, and changes nothing on the player.
    const bool writesIndexes = !m_plan.indexUnchanged || m_plan.copyCount() > 0 || !m_plan.deletes.empty()
                               || !m_plan.playlistFile.empty();
    if (writesIndexes) {
        if (!goneOnError([this] { listNamesFirst(); }))
            return take();
        m_indexThere = true;
    }
    // Files that leave go first when the copies need their room; the player
    // index still lists them, so a cut here loses nothing.
    if (m_plan.deletesFirst)
        deleteLeavers();
    if (m_plan.copyCount() > 0 || !m_plan.playlistFile.empty())
        createFolder(m_plan);
    // Copies cut off by an earlier run leave temporaries behind.
    removeCopyTemporaries(m_plan.copyFolder, m_plan.copyTemporaries);
    copyAll();
    followTitles();
    // The player index lists every file this run placed; a player that went
    // away keeps it so, and the next run completes.
    if (m_report.playerFailure == PlayerFailure::Gone || playerGone()) {
        fail(PlayerFailure::Gone);
        return take();
    }
    if (m_report.cancelled || m_report.playerFailure != PlayerFailure::None) {
        if (writesIndexes)
            settle();
        return take();
    }
    writePlaylistFile();
    if (!m_plan.deletesFirst)
        deleteLeavers();
    if (writesIndexes) {
        try {
            goneOnError([this] { writeNewIndex(); });
        } catch (const EInOutError &e) {
            // The player refused the index: the one it has lists every file
            // of the tool's there, and a few more, so the next run completes.
            fail(PlayerFailure::RefusesWriting, cp1252ToUtf8(e.message()));
        }
    }
    return take();
}

} // namespace

SyncReport CarryOutPlan(const UpdatePlan &plan, const std::vector<PlaylistEntry> &entries, const SyncOptions &options,
                        ExclusiveFileLock *lock)
{
    return PlanRun(plan, entries, options, lock).run();
}

} // namespace engine
