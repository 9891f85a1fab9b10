#include "engine/updateplan.h"

#include "engine/oldindex.h"
#include "engine/texthelpers.h"

#include "common/cp1252.h"
#include "common/nameindex.h"
#include "common/xmltext.h"
#include "texts.h"
#include "winapi/filebytes.h"
#include "winapi/textfile.h"

#include <map>
#include <string_view>
#include <unordered_map>

namespace engine {

namespace {

// A title whose name is taken by no file and no other title is found among
// this many of its names at the latest (each one more "(n)").
constexpr std::size_t kMostNames = 100000;

// What stands under a name in the music folder before the run.
struct NameOnPlayer
{
    bool file = false;                     // a file is there
    std::uint32_t line = NameIndex::kNone; // the old index's line that makes it the tool's
    std::uint64_t bytes = 0;
};

class Planner
{
public:
    Planner(UpdatePlan &plan, const std::vector<PlaylistEntry> &entries)
        : m_plan(plan), m_entries(entries), m_old(plan), m_folder(plan.copyFolder)
    { }
    void run(const std::string &playlistFile);

private:
    void sortOutEntries();
    void keepNamesOnPlayer();
    void verifySource(std::size_t k);
    bool keepOwnFile(std::size_t k, bool &sawFile);
    bool isTheTitlesFile(std::size_t k, const std::string &name, std::uint64_t bytes);
    void nameTheRest();
    void choosePlaylistFile(const std::string &playlistFile);
    void chooseDeletes();
    void checkIndexUnchanged();

    NameOnPlayer look(const std::string &name);
    bool taken(const std::string &name) const { return m_taken.count(foldCase(name)) != 0; }
    void take(PlannedEntry &planned, std::string name)
    {
        m_taken.insert(foldCase(name));
        planned.name = std::move(name);
    }

    UpdatePlan &m_plan;
    const std::vector<PlaylistEntry> &m_entries;
    OldIndex m_old;
    FolderFiles m_folder;
    FileSizes m_sources;
    std::vector<std::size_t> m_titles;       // the first entry of each title, in order
    std::unordered_set<std::string> m_taken; // folded names given to titles
    std::vector<bool> m_named;               // by entry: its title has its name
    std::vector<bool> m_unverified;          // by entry: its size is the library's, its source not looked at
    // The titles by their own name, folded: those that share one may be
    // told apart by their size only where it differs.
    std::unordered_map<std::string, std::vector<std::size_t>> m_byName;
    // What the bytes said of a title and a file of the player, by entry and name.
    std::map<std::pair<std::size_t, std::string>, bool> m_compared;
};

NameOnPlayer Planner::look(const std::string &name)
{
    NameOnPlayer there;
    there.file = m_folder.fileExists(name);
    if (!there.file)
        return there;
    there.bytes = m_folder.fileSize(name).value_or(0);
    there.line = m_old.lineOf(name);
    return there;
}

void Planner::run(const std::string &playlistFile)
{
    m_plan.copyTemporaries = m_folder.copyTemporaries();
    m_old.read(m_plan.playerIndexPath);
    // With no sub-directory the titles share the root with the tool's own files.
    if (m_plan.copyFolder.size() == m_plan.playerDrive.size() + 1) {
        for (const char *own : {texts::PlayerIndexName, texts::NewPlayerIndexName, texts::PlayerSettingsName})
            m_taken.insert(own);
    }
    sortOutEntries();
    keepNamesOnPlayer();
    nameTheRest();
    choosePlaylistFile(playlistFile);
    chooseDeletes();
    checkIndexUnchanged();
}

// Each entry's name and title; the sources that are not there.
void Planner::sortOutEntries()
{
    std::unordered_map<std::string_view, std::size_t> titleOf;
    m_plan.entries.resize(m_entries.size());
    m_named.assign(m_entries.size(), false);
    m_unverified.assign(m_entries.size(), false);
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        const PlaylistEntry &entry = m_entries[k];
        PlannedEntry &planned = m_plan.entries[k];
        planned.title = k;
        if (entry.path.empty()) {
            planned.reason = NotPossibleReason::NoLocation;
            continue;
        }
        const std::string_view source = entry.exactPath.empty() ? entry.path : entry.exactPath;
        if (const auto [it, isNew] = titleOf.emplace(source, k); !isNew) {
            planned.title = it->second; // follows its title (nameTheRest)
            continue;
        }
        planned.name = playerFileName(ExtractName(entry.path));
        if (planned.name.empty()) {
            planned.reason = NotPossibleReason::NotAFileName;
            continue;
        }
        m_titles.push_back(k);
        m_byName[foldCase(planned.name)].push_back(k);
        // The library's size of the file stands for it until a copy is
        // due: an update with nothing to do then looks at no source.
        if (entry.librarySize > 0) {
            planned.bytes = entry.librarySize;
            planned.action = EntryAction::Copy;
            m_unverified[k] = true;
        } else {
            verifySource(k);
        }
    }
}

// The size of the title's source, or its absence, from the source itself.
void Planner::verifySource(std::size_t k)
{
    const PlaylistEntry &entry = m_entries[k];
    PlannedEntry &planned = m_plan.entries[k];
    const bool exact = !entry.exactPath.empty();
    m_unverified[k] = false;
    if (const auto size = m_sources.of(exact ? entry.exactPath : entry.path, exact)) {
        planned.bytes = *size;
        planned.action = EntryAction::Copy;
    } else {
        planned.bytes = 0;
        planned.action = EntryAction::NotPossible;
        planned.reason = NotPossibleReason::SourceMissing;
    }
}

// A title keeps the name under which its file stands: a file of the same size
// as its source among its names. A title whose source is missing keeps a file
// of the tool's under its own name: its music stays while the PC lacks it.
// sawFile: set when a file stands under one of the names looked at.
bool Planner::keepOwnFile(std::size_t k, bool &sawFile)
{
    PlannedEntry &planned = m_plan.entries[k];
    const NameCandidates names(planned.name, m_entries[k].path);
    const bool sourceThere = planned.action == EntryAction::Copy;
    for (std::size_t number = 0; number < kMostNames; ++number) {
        const std::string name = names[number];
        if (taken(name))
            continue;
        const NameOnPlayer there = look(name);
        if (!there.file) {
            if (number >= 1)
                break; // the names after the first free numbered one were never given
            continue;
        }
        sawFile = true;
        const bool ours = there.line != NameIndex::kNone && !m_old.kept(there.line);
        const bool same = sourceThere ? isTheTitlesFile(k, name, there.bytes) : number == 0 && ours;
        if (!same || (there.line != NameIndex::kNone && m_old.kept(there.line)))
            continue;
        if (ours)
            m_old.keep(there.line);
        planned.usersFile = !ours;
        planned.action = EntryAction::AlreadyThere;
        planned.reason = NotPossibleReason::None;
        take(planned, name);
        return true;
    }
    return false;
}

// The file of the title's size under one of its names is the title's; where
// another title of the same name has that size too (two recordings of one
// song), the bytes decide: the file's against the title's source. Only then
// is a file read.
bool Planner::isTheTitlesFile(std::size_t k, const std::string &name, std::uint64_t bytes)
{
    const PlannedEntry &planned = m_plan.entries[k];
    if (bytes != planned.bytes)
        return false;
    bool twin = false;
    // Asked before the title took a name: its name is still its own.
    for (const std::size_t other : m_byName[foldCase(planned.name)]) {
        const PlannedEntry &them = m_plan.entries[other];
        twin = twin || (other != k && them.action != EntryAction::NotPossible && them.bytes == bytes);
    }
    if (!twin)
        return true;
    const auto [it, isNew] = m_compared.try_emplace({k, name}, true);
    if (isNew) {
        const PlaylistEntry &entry = m_entries[k];
        const bool exact = !entry.exactPath.empty();
        // A file that cannot be read is judged by its size, as any other.
        it->second = sameBytes(m_plan.folder + name, false, exact ? entry.exactPath : entry.path, exact).value_or(true);
    }
    return it->second;
}

void Planner::keepNamesOnPlayer()
{
    for (const std::size_t k : m_titles) {
        bool sawFile = false;
        m_named[k] = keepOwnFile(k, sawFile);
        if (m_named[k] || !m_unverified[k])
            continue;
        // No file of the library's size: the source itself decides, where
        // a file stands under one of the title's names at all.
        verifySource(k);
        m_named[k] = sawFile && keepOwnFile(k, sawFile);
    }
    for (const std::size_t k : m_titles) {
        if (m_plan.entries[k].action != EntryAction::Copy)
            m_named[k] = true; // nothing to copy; reported by its own name
    }
}

// The other titles take the first of their names that no title took and
// under which no file of the user's stands; a file of the tool's there that
// no title kept leaves for it.
void Planner::nameTheRest()
{
    for (const std::size_t k : m_titles) {
        if (m_named[k])
            continue;
        PlannedEntry &planned = m_plan.entries[k];
        const NameCandidates names(planned.name, m_entries[k].path);
        for (std::size_t number = 0; number < kMostNames; ++number) {
            std::string name = names[number];
            if (taken(name) || isCopyTemporaryName(name))
                continue;
            const NameOnPlayer there = look(name);
            if (there.file && (there.line == NameIndex::kNone || m_old.kept(there.line)))
                continue;
            if (there.file) {
                m_old.keep(there.line);
                planned.action = EntryAction::Replace;
                planned.replacedBytes = there.bytes;
                ++m_plan.deletedTitles;
            } else {
                m_old.keepName(name); // listed, its file gone: the name stays the tool's
            }
            take(planned, std::move(name));
            break;
        }
    }
    // The later entries of a title follow it.
    for (std::size_t k = 0; k < m_plan.entries.size(); ++k) {
        PlannedEntry &planned = m_plan.entries[k];
        if (planned.title != k) {
            const PlannedEntry &first = m_plan.entries[planned.title];
            planned.name = first.name;
            planned.usersFile = first.usersFile;
            planned.reason = first.reason;
            planned.action = first.action == EntryAction::NotPossible ? EntryAction::NotPossible : EntryAction::Repeat;
        }
    }
}

void Planner::choosePlaylistFile(const std::string &playlistFile)
{
    if (playlistFile.empty() || !isPlainFileName(playlistFile) || taken(playlistFile))
        return;
    const NameOnPlayer there = look(playlistFile);
    // The playlist file replaces only a list of the tool's own.
    if (there.file && (there.line == NameIndex::kNone || m_old.kept(there.line)))
        return;
    if (there.file)
        m_old.keep(there.line);
    else
        m_old.keepName(playlistFile);
    m_plan.playlistFile = playlistFile;
}

// The lines no title kept leave the index; the files they name leave the
// player. A line whose file is gone just drops out.
void Planner::chooseDeletes()
{
    for (const PlannedEntry &planned : m_plan.entries) {
        if (planned.action == EntryAction::Replace)
            m_plan.bytesFreed += planned.replacedBytes;
    }
    for (std::uint32_t line = 0; line < m_old.plainCount(); ++line) {
        if (!m_old.kept(line) && m_folder.fileExists(m_old.plain(line)))
            m_plan.deletes.push_back(m_old.plain(line));
    }
    if (m_plan.deletes.empty())
        return;
    PlaylistFileGuard guard(m_plan);
    for (const std::string &line : m_plan.deletes) {
        if (guard.guards(line))
            continue;
        if (const auto size = fileSize(m_plan.folder + line, false)) {
            m_plan.bytesFreed += *size;
            if (!isPlaylistFileName(line))
                ++m_plan.deletedTitles;
        }
    }
}

// The index a run that copies nothing would write: a run with nothing to do
// leaves the old one alone when it is that, byte for byte.
void Planner::checkIndexUnchanged()
{
    // A playlist file is written anew by every run that has one.
    if (!m_old.exists() || !m_plan.deletes.empty() || m_plan.copyCount() > 0 || !m_plan.playlistFile.empty())
        return;
    std::size_t line = 0;
    std::uint64_t bytes = 0;
    const std::vector<std::string> &old = m_old.lines();
    auto matches = [&](const std::string &name) {
        bytes += name.size() + 2;
        return line < old.size() && old[line++] == name;
    };
    for (const PlannedEntry &planned : m_plan.entries) {
        const bool listed = (planned.action == EntryAction::AlreadyThere || planned.action == EntryAction::Repeat)
                            && !planned.usersFile;
        if (listed && !matches(planned.name))
            return;
    }
    m_plan.indexUnchanged = line == old.size() && bytes == m_old.fileBytes();
}

} // namespace

int UpdatePlan::copyCount() const
{
    int count = 0;
    for (const PlannedEntry &entry : entries)
        count += entry.action == EntryAction::Copy || entry.action == EntryAction::Replace ? 1 : 0;
    return count;
}

int UpdatePlan::copiesToMake() const
{
    int count = 0;
    for (const PlannedEntry &entry : entries) {
        const bool copy = entry.action == EntryAction::Copy || entry.action == EntryAction::Replace;
        count += copy && (!roomShort || entry.fits) ? 1 : 0;
    }
    return count;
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
        m_folded.insert(foldCase(texts::NewPlayerIndexName));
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

std::optional<std::uint64_t> sourceSize(const PlaylistEntry &entry)
{
    return entry.exactPath.empty() ? fileSize(entry.path) : fileSizeUtf8(entry.exactPath);
}

UpdatePlan PlanUpdate(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                      const std::string &subDirectory, const std::string &playlistFile)
{
    UpdatePlan plan;
    plan.playerDrive = playerDrive;
    plan.playerIndexPath = playerDrive + "\\" + texts::PlayerIndexName;
    plan.newIndexPath = playerDrive + "\\" + texts::NewPlayerIndexName;
    plan.folder = playerDrive + "\\" + subDirectory;
    // Copies leave their temporaries in the folder the targets go to.
    plan.copyFolder = plan.folder.substr(0, plan.folder.rfind('\\'));
    if (plan.copyFolder == playerDrive)
        plan.copyFolder += '\\';
    Planner(plan, entries).run(playlistFile);
    return plan;
}

} // namespace engine
