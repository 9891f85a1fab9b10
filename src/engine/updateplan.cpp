#include "engine/updateplan.h"

#include "common/cp1252.h"
#include "common/nameindex.h"
#include "winapi/textfile.h"
#include "common/xmltext.h"
#include "texts.h"

#include <unordered_map>

namespace engine {

namespace {

constexpr char kPlayerIndexSuffix[] = "\\.index.dat";
constexpr char kNewIndexSuffix[] = "\\.index.tmp";

// Whether the old index lists a file under another spelling of its name: on a
// file system that ignores letter case, "intro.mp3" in the index names the
// file that the playlist now calls "Intro.mp3". Only the lines that leave can
// be such spellings (the others are names of the playlist themselves); the
// files are looked at only when asked.
class OtherSpellings
{
public:
    explicit OtherSpellings(const UpdatePlan &plan) : m_plan(plan), m_spellings(plan) {}
    bool list(const std::string &name);

private:
    const UpdatePlan &m_plan;
    std::optional<std::unordered_multimap<std::string, const std::string *>> m_folded;
    FolderSpellings m_spellings;
};

bool OtherSpellings::list(const std::string &name)
{
    if (m_plan.deletes.empty())
        return false;
    if (!m_folded) {
        m_folded.emplace();
        for (const std::string &line : m_plan.deletes)
            m_folded->emplace(foldCase(line), &line);
    }
    const auto [first, last] = m_folded->equal_range(foldCase(name));
    if (first == last)
        return false;
    const auto id = fileIdentity(m_plan.folder + name);
    for (auto it = first; it != last; ++it) {
        const std::string &line = *it->second;
        const auto lineId = fileIdentity(m_plan.folder + line);
        if (!lineId)
            continue;
        if (id && *lineId == *id)
            return true;
        // FAT through FUSE gives each spelling a number of its own: two
        // files stand there only when the folder spells both names.
        if (!m_spellings.spells(name) || !m_spellings.spells(line))
            return true;
    }
    return false;
}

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
    auto learn = [&](const std::string &name) {
        if (const auto id = fileIdentity(m_plan.folder + name)) {
            m_files.insert(*id);
            m_folded.insert(foldCase(name));
        }
    };
    // The user's files among them too: they stay as well.
    for (const PlannedEntry &planned : m_plan.entries) {
        if (!planned.name.empty())
            learn(planned.name);
    }
    if (!m_plan.playlistFile.empty())
        learn(m_plan.playlistFile);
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
    return !m_spellings.spells(line);
}

bool FolderSpellings::spells(const std::string &name)
{
    if (!m_names) {
        const std::vector<std::string> names = folderEntryNames(m_plan.copyFolder);
        m_names.emplace(names.begin(), names.end());
    }
    return m_names->count(name) != 0;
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

    plan.entries.reserve(entries.size());
    for (const PlaylistEntry &entry : entries) {
        PlannedEntry planned;
        std::string name = entry.path.empty() ? std::string() : ExtractName(entry.path);
        if (!isPlainFileName(name))
            planned.reason = entry.path.empty() ? NotPossibleReason::NoLocation : NotPossibleReason::NotAFileName;
        else
            planned.name = std::move(name);
        plan.entries.push_back(std::move(planned));
    }

    // Each name of the playlist (a view of the name in its entry, which stands
    // still from here on), with the source of the file that will stand under
    // it after the copies: the entry whose copy this run makes, or for a file
    // that is there already, the first entry that finds it; none while no file
    // is or will be there.
    struct NameFile
    {
        const std::string *source = nullptr;
        bool looked = false;    // the folder was looked at for the name
        bool listed = false;    // the old index lists the name
        bool usersFile = false; // the file there before the run is the user's
    };
    // The names by number, in the order of their first entries.
    NameIndex names(entries.size());
    for (PlannedEntry &planned : plan.entries) {
        if (!planned.name.empty())
            planned.nameSlot = names.add(planned.name).first;
    }
    plan.nameCount = names.size();
    std::vector<NameFile> files(plan.nameCount);
    const bool wantsPlaylistFile = !playlistFile.empty() && isPlainFileName(playlistFile)
                                   && names.find(playlistFile) == NameIndex::kNone; // a title's file keeps its name

    // The old index: the names it lists are the tool's. Every plain name in it
    // that the playlist no longer holds leaves. The index is a file on the
    // player anyone can edit: only a plain name inside the sub-directory may
    // lead to a delete.
    bool playlistFileListed = false;
    if (fileExists(plan.playerIndexPath)) {
        // Whether the old index is line for line the names of the playlist,
        // each line ended by CR LF (its size tells: no line end is longer).
        const std::uint64_t indexBytes = fileSize(plan.playerIndexPath).value_or(0);
        std::uint64_t namedBytes = 0;
        std::size_t named = 0;
        bool sameNames = !wantsPlaylistFile;
        TextFile oldIndex;
        oldIndex.openRead(plan.playerIndexPath);
        std::unordered_set<std::string> seen;
        while (!oldIndex.eof()) {
            const std::string_view line = oldIndex.readLine();
            if (sameNames) {
                while (named < plan.entries.size() && plan.entries[named].name.empty())
                    ++named;
                sameNames = named < plan.entries.size() && plan.entries[named].name == line;
                namedBytes += line.size() + 2;
                ++named;
                if (sameNames) {
                    // The line is the name of that entry: no look-up needed.
                    files[plan.entries[named - 1].nameSlot].listed = true;
                    continue;
                }
            }
            if (!isPlainFileName(line))
                continue;
            if (const std::uint32_t title = names.find(line); title != NameIndex::kNone) {
                files[title].listed = true;
            } else if (wantsPlaylistFile && line == playlistFile) {
                playlistFileListed = true;
            } else {
                std::string name(line);
                if (seen.insert(name).second)
                    plan.deletes.push_back(std::move(name));
            }
        }
        oldIndex.close();
        while (named < plan.entries.size() && plan.entries[named].name.empty())
            ++named;
        plan.indexUnchanged = sameNames && named == plan.entries.size() && namedBytes == indexBytes;
    }
    OtherSpellings otherSpellings(plan);
    // One listing of the folder instead of a look-up of each title's path.
    const FolderFiles folderFiles(plan.copyFolder);
    plan.copyTemporaries = folderFiles.copyTemporaries();

    for (std::size_t k = 0; k < entries.size(); ++k) {
        PlannedEntry &planned = plan.entries[k];
        if (planned.name.empty())
            continue;
        const std::string &source = entries[k].path;
        NameFile &file = files[planned.nameSlot];
        // The first entry of a name looks at the folder; a later one goes by
        // what the entries before it leave there.
        bool fileThere;
        if (!file.looked) {
            file.looked = true;
            fileThere = folderFiles.fileExists(planned.name);
            file.usersFile = fileThere && !file.listed && !otherSpellings.list(planned.name);
        } else {
            fileThere = file.source != nullptr;
        }
        if (!fileThere) {
            if (const auto size = fileSize(source)) {
                planned.action = EntryAction::Copy;
                planned.bytes = *size;
                plan.bytesToCopy += *size;
                file.source = &source;
            } else {
                planned.reason = NotPossibleReason::SourceMissing;
            }
            continue;
        }
        planned.usersFile = file.usersFile;
        if (!file.source) {
            file.source = &source; // a file that was there before; this entry is the first to find it
            planned.action = EntryAction::AlreadyThere;
        } else if (*file.source == source) {
            planned.action = EntryAction::AlreadyThere;
        } else {
            planned.reason = NotPossibleReason::SameFileName;
        }
    }

    plan.newIndexLines.reserve(plan.entries.size() + 1);
    for (const PlannedEntry &planned : plan.entries) {
        if (!planned.name.empty() && !planned.usersFile)
            plan.newIndexLines.push_back(planned.name);
    }
    // The playlist file replaces only a list of the tool's own.
    if (wantsPlaylistFile
        && (playlistFileListed || !fileExists(plan.folder + playlistFile) || otherSpellings.list(playlistFile))) {
        plan.playlistFile = playlistFile;
        plan.newIndexLines.push_back(playlistFile);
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
