#include "engine/updateplan.h"

#include "platform/cp1252.h"
#include "platform/textfile.h"
#include "platform/xmltext.h"
#include "texts.h"

#include <unordered_map>

namespace engine {

namespace {

constexpr char kPlayerIndexSuffix[] = "\\.index.dat";
constexpr char kNewIndexSuffix[] = "\\.index.tmp";

} // namespace

int UpdatePlan::copyCount() const
{
    int count = 0;
    for (const PlannedEntry &entry : entries)
        count += entry.action == EntryAction::Copy ? 1 : 0;
    return count;
}

bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    static constexpr std::string_view kNotInAName("\\/:\r\n\0", 6);
    return name.find_first_of(kNotInAName) == std::string_view::npos;
}

std::string foldCase(std::string_view name)
{
    std::string folded(name);
    for (char &ch : folded) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            ch = static_cast<char>(c + 0x20);
        else if (c == 0x8A || c == 0x8C || c == 0x8E)
            ch = static_cast<char>(c + 0x10);
        else if (c == 0x9F)
            ch = static_cast<char>(0xFF);
    }
    return folded;
}

std::size_t FileIdentityHash::operator()(const FileIdentity &id) const noexcept
{
    return std::hash<std::uint64_t>()(id.device * 0x9E3779B97F4A7C15ull ^ id.inode);
}

void PlaylistFileGuard::learnFiles()
{
    for (const std::string &name : m_plan.newIndexLines) {
        if (const auto id = fileIdentity(m_plan.folder + name)) {
            m_files.insert(*id);
            m_folded.insert(foldCase(name));
        }
    }
    // With no sub-directory an index line can name the new index, and without
    // it the player index could not be replaced.
    if (const auto id = fileIdentity(m_plan.newIndexPath)) {
        m_files.insert(*id);
        m_folded.insert(foldCase(std::string_view(kNewIndexSuffix).substr(1)));
    }
    m_filesKnown = true;
}

bool PlaylistFileGuard::guards(const std::string &line)
{
    if (!m_filesKnown)
        learnFiles();
    const std::string target = m_plan.folder + line;
    const auto id = fileIdentity(target);
    if (id && m_files.count(*id) != 0)
        return true;
    if (m_folded.count(foldCase(line)) == 0)
        return false;
    // The line holds no '\\': the last one of the target ends the folder part,
    // the same for every line.
    const std::size_t slash = target.rfind('\\');
    if (!m_folderNames) {
        std::string targetFolder = target.substr(0, slash);
        if (targetFolder == m_plan.playerDrive)
            targetFolder += '\\';
        const std::vector<std::string> entryNames = folderEntryNames(targetFolder);
        m_folderNames.emplace(entryNames.begin(), entryNames.end());
    }
    return m_folderNames->count(target.substr(slash + 1)) == 0;
}

std::string playlistFileNameFor(const std::string &playlistName)
{
    // A name that is not UTF-8 stands as its bytes, as the chooser shows it.
    const std::optional<std::string> decoded = decodeXmlText(playlistName);
    std::string name = decoded ? utf8ToCp1252(*decoded) : playlistName;
    for (char &ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || std::string_view("\\/:*?\"<>|").find(ch) != std::string_view::npos)
            ch = '_';
    }
    return name + texts::PlaylistFileSuffix;
}

UpdatePlan PlanUpdate(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                      const std::string &subDirectory, const std::string &playlistFile)
{
    UpdatePlan plan;
    plan.playerDrive = playerDrive;
    plan.playerIndexPath = playerDrive + kPlayerIndexSuffix;
    plan.newIndexPath = playerDrive + kNewIndexSuffix;
    plan.folder = playerDrive + "\\" + subDirectory;
    // Copies leave their temporaries in the folder the targets go to.
    plan.copyFolder = plan.folder.substr(0, plan.folder.rfind('\\'));
    if (plan.copyFolder == playerDrive)
        plan.copyFolder += '\\';

    // Each name of the playlist, with the source of the file that will stand
    // under it after the copies: the entry whose copy this run makes, or for a
    // file that is there already, the first entry that finds it; none while no
    // file is or will be there.
    std::unordered_map<std::string_view, const std::string *> sourceOf;
    sourceOf.reserve(entries.size());

    plan.entries.reserve(entries.size());
    plan.newIndexLines.reserve(entries.size());
    for (const PlaylistEntry &entry : entries) {
        PlannedEntry planned;
        std::string name = entry.path.empty() ? std::string() : ExtractName(entry.path);
        if (!isPlainFileName(name)) {
            planned.reason = entry.path.empty() ? NotPossibleReason::NoLocation : NotPossibleReason::NotAFileName;
            plan.entries.push_back(std::move(planned));
            continue;
        }
        planned.name = std::move(name);
        plan.newIndexLines.push_back(planned.name);
        plan.entries.push_back(std::move(planned));
    }

    // A second pass, once the names stand still in memory: the map keeps views of them.
    for (std::size_t k = 0; k < entries.size(); ++k) {
        PlannedEntry &planned = plan.entries[k];
        if (planned.name.empty())
            continue;
        const std::string &source = entries[k].path;
        auto [it, isNew] = sourceOf.try_emplace(planned.name, nullptr);
        const bool fileThere = !isNew ? it->second != nullptr : FileAge(plan.folder + planned.name) != -1;
        if (!fileThere) {
            if (const auto size = fileSize(source)) {
                planned.action = EntryAction::Copy;
                planned.bytes = *size;
                plan.bytesToCopy += *size;
                it->second = &source;
            } else {
                planned.reason = NotPossibleReason::SourceMissing;
            }
        } else if (!it->second) {
            it->second = &source; // a file that was there before; this entry is the first to find it
            planned.action = EntryAction::AlreadyThere;
        } else if (*it->second == source) {
            planned.action = EntryAction::AlreadyThere;
        } else {
            planned.reason = NotPossibleReason::SameFileName;
        }
    }

    // The playlist file takes no name a title's file has: that title keeps it.
    if (!playlistFile.empty() && isPlainFileName(playlistFile) && sourceOf.count(playlistFile) == 0) {
        plan.playlistFile = playlistFile;
        plan.newIndexLines.push_back(playlistFile);
    }

    // The old index: every plain name in it that the playlist no longer holds
    // leaves. The index is a file on the player anyone can edit: only a plain
    // name inside the sub-directory may lead to a delete.
    if (FileAge(plan.playerIndexPath) != -1) {
        TextFile oldIndex;
        oldIndex.openRead(plan.playerIndexPath);
        std::unordered_set<std::string> seen;
        while (!oldIndex.eof()) {
            const std::string_view line = oldIndex.readLine();
            if (!isPlainFileName(line) || sourceOf.count(line) != 0 || line == plan.playlistFile)
                continue;
            std::string name(line);
            if (seen.insert(name).second)
                plan.deletes.push_back(std::move(name));
        }
        oldIndex.close();
    }
    if (!plan.deletes.empty()) {
        PlaylistFileGuard guard(plan);
        for (const std::string &line : plan.deletes) {
            if (guard.guards(line))
                continue;
            if (const auto size = fileSize(plan.folder + line, false))
                plan.bytesFreed += *size;
        }
    }
    return plan;
}

} // namespace engine
