// Carrying out the plan of a player update, in an order that a run cut off at
// any step leaves the player with an index of every file the tool placed.
#include "engine/updateplan.h"

#include "platform/fileapi.h"
#include "platform/textfile.h"
#include "texts.h"

#include <string_view>
#include <unordered_map>

namespace engine {

namespace {

class ReportBuilder
{
public:
    void add(const std::string &line)
    {
        ++m_report.notCopiedCount;
        if (m_report.notCopied.size() < 10)
            m_report.notCopied.push_back(line);
    }
    SyncReport take(int entryCount)
    {
        m_report.entryCount = entryCount;
        return std::move(m_report);
    }

private:
    SyncReport m_report;
};

} // namespace

SyncReport CarryOutPlan(const UpdatePlan &plan, const std::vector<PlaylistEntry> &entries)
{
    ReportBuilder report;
    {
        // Declared in this order so that on an error the player index is closed
        // first, as on the ordinary way.
        TextFile newIndex;
        TextFile playerIndex;
        newIndex.create(plan.newIndexPath);
        if (FileAge(plan.playerIndexPath) != -1) {
            playerIndex.openAppend(plan.playerIndexPath);
            // A last line without its line end would swallow the first name written now.
            if (playerIndex.endsWithoutLineEnd())
                playerIndex.write("\r\n");
        } else {
            playerIndex.create(plan.playerIndexPath);
        }

        // Copies cut off by an earlier run leave temporary files behind.
        removeCopyTemporaries(plan.copyFolder);

        // The source of the file under each name as the run goes: the entry
        // whose copy this run made, or for a file that was there before, the
        // first entry that found it. A name whose planned copy failed has no
        // file: the next entry of that name tries its own copy, as the plan
        // would have had it had that copy not been planned.
        struct NameState
        {
            const std::string *source = nullptr;
            bool copyFailed = false;
        };
        std::unordered_map<std::string_view, NameState> names;
        names.reserve(plan.newIndexLines.size());

        for (std::size_t k = 0; k < plan.entries.size(); ++k) {
            const PlannedEntry &planned = plan.entries[k];
            const PlaylistEntry &entry = entries[k];
            if (planned.name.empty()) {
                report.add(planned.reason == NotPossibleReason::NoLocation
                               ? texts::format(texts::EntryWithoutLocation, entry.trackId)
                               : entry.path);
                continue;
            }
            newIndex.writeLine(planned.name);
            NameState &state = names[planned.name];
            if (planned.action == EntryAction::Copy || (state.copyFailed && planned.action != EntryAction::Copy
                                                         && planned.reason != NotPossibleReason::SourceMissing)) {
                // The player index is written before the copy, and handed to
                // the system: a run cut off during or after the copy still
                // knows the file is the tool's.
                playerIndex.writeLine(planned.name);
                playerIndex.flush();
                const std::string target = plan.folder + planned.name;
                if (CopyFileA(entry.path.c_str(), target.c_str(), 1)) {
                    state.source = &entry.path;
                    state.copyFailed = false;
                } else {
                    state.copyFailed = true;
                    report.add(planned.name);
                }
            } else if (planned.reason == NotPossibleReason::SourceMissing) {
                report.add(planned.name);
            } else if (!state.source) {
                state.source = &entry.path; // a file that was there before; this entry is the first to find it
            } else if (*state.source != entry.path) {
                report.add(texts::format(texts::SameFileNameAsOther, planned.name));
            }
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

    PlaylistFileGuard guard(plan);
    for (const std::string &line : plan.deletes) {
        if (guard.guards(line))
            continue;
        DeleteFileA((plan.folder + line).c_str());
    }

    // One step, so that a run cut off at any point leaves a player index.
    MoveFileExA(plan.newIndexPath.c_str(), plan.playerIndexPath.c_str(), MOVEFILE_REPLACE_EXISTING);
    return report.take(static_cast<int>(entries.size()));
}

} // namespace engine

SyncReport UpdatePlayer(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                        const std::string &subDirectory)
{
    const engine::UpdatePlan plan = engine::PlanUpdate(entries, playerDrive, subDirectory);
    return engine::CarryOutPlan(plan, entries);
}
