#pragma once
// The player update decided before it acts. The plan is made from the
// playlist's entries, the names in the music folder and the old player index;
// making it reads the player and changes nothing. Carrying it out copies,
// deletes and replaces the index in a fixed order of safe steps.
#include "iTunesPlugs.h"
#include "winapi/fileapi.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace engine {

// What the update does with one playlist entry.
enum class EntryAction {
    Copy,         // no file under its name yet: the source is copied there
    AlreadyThere, // a file of this title stands under its name, or this run copies it there for an earlier entry
    NotPossible,  // nothing is copied; the title is listed in the warning
};

// Why an entry cannot be put on the player.
enum class NotPossibleReason {
    None,
    NoLocation,    // its track has no location in the library
    NotAFileName,  // its path ends in no plain file name (empty, "..", a folder, a line end, ...)
    SourceMissing, // no file at its path on the PC
    SameFileName,  // another title's file stands, or will stand, under its name
};

struct PlannedEntry
{
    EntryAction action = EntryAction::NotPossible;
    NotPossibleReason reason = NotPossibleReason::None;
    std::string name;        // its file name in the music folder; empty when it has none
    std::uint64_t bytes = 0; // the size of the source, for a copy
    // The file under its name was there before the run, and no index listed
    // the name: the user put it there. It counts as on the player, but its
    // name goes into no index, so that no run ever deletes it.
    bool usersFile = false;
    // The entries of one name share a number, 0 to the plan's nameCount - 1,
    // for a run that keeps a state per name.
    std::size_t nameSlot = 0;
};

struct UpdatePlan
{
    std::string playerDrive;
    std::string folder;          // the music folder as the front of a file's path: "E:\Musik\"
    std::string playerIndexPath; // "E:\.index.dat"
    std::string newIndexPath;    // "E:\.index.tmp"
    std::string copyFolder;      // where copies leave their temporaries
    // Temporaries that interrupted copies left in copyFolder, as the plan's
    // listing of it found them; the run removes them.
    std::vector<std::string> copyTemporaries;

    std::vector<PlannedEntry> entries; // one per playlist entry, in playlist order
    std::size_t nameCount = 0;         // the different names among them
    // The lines of the new player index, in order: the entries' names but
    // those of the user's files, then the playlist file.
    std::vector<std::string> newIndexLines;
    // The lines of the old index whose files leave the player, in index order,
    // each once. Carried out only after one more look that the line does not
    // name a file the playlist holds.
    std::vector<std::string> deletes;

    // The playlist file written beside the titles ("Urlaub.m3u"); empty for
    // none. It is the last line of the new index, managed like a title; it is
    // not written over a file of the user's of that name.
    std::string playlistFile;

    std::uint64_t bytesToCopy = 0;
    std::uint64_t bytesFreed = 0; // by the deletes

    // The old index holds, byte for byte, what the new one would: a run with
    // nothing to copy, delete or write then leaves both indexes alone.
    bool indexUnchanged = false;

    int copyCount() const;
};

// A name that can stand for a file inside the music folder and nothing else:
// not empty, not "." or "..", without a folder or drive separator, and without
// the bytes that end a line of the index or a path of the system (CR, LF, NUL).
bool isPlainFileName(std::string_view name);

// A name in one letter case, as a file system that ignores case compares it:
// the letters of Windows-1252 fold to their small forms.
std::string foldCase(std::string_view name);

struct FileIdentityHash
{
    std::size_t operator()(const FileIdentity &id) const noexcept;
};

// The names the music folder spells, as its listing gives them; read when
// first asked. On a file system that ignores letter case only one spelling
// of a name stands in the listing, whichever the path asked for.
class FolderSpellings
{
public:
    explicit FolderSpellings(const UpdatePlan &plan) : m_plan(plan) {}
    bool spells(const std::string &name);

private:
    const UpdatePlan &m_plan;
    std::optional<std::unordered_set<std::string>> m_names;
};

// Tells whether a line of the old index, though it is not a name of the
// playlist, names a file the playlist holds or the new index: on a file system
// that ignores letter case the line may be another spelling of such a name.
// Looks at the files when first asked, so ask only just before the delete.
class PlaylistFileGuard
{
public:
    explicit PlaylistFileGuard(const UpdatePlan &plan) : m_plan(plan), m_spellings(plan) {}
    bool guards(const std::string &line);

private:
    void learnFiles();

    const UpdatePlan &m_plan;
    bool m_filesKnown = false;
    // The files the playlist holds, by identity.
    std::unordered_set<FileIdentity, FileIdentityHash> m_files;
    // Identities do not always tell (FAT through FUSE gives each spelling of a
    // name a number of its own). So a line that differs only in letter case
    // from the name of a playlist file that is there passes only when the
    // folder holds an entry spelled exactly as the line; on a file system that
    // ignores case there is none, the line merely names the playlist's file.
    std::unordered_set<std::string> m_folded;
    FolderSpellings m_spellings;
};

// The file name of a playlist's file on the player: the name as the user reads
// it (UTF-8 and character references decoded into Windows-1252), the
// characters a Windows file name may not hold replaced by "_", and ".m3u".
std::string playlistFileNameFor(const std::string &playlistName);

// With a playlistFile, the plan also writes that file (unless a title's file
// has the same name).
UpdatePlan PlanUpdate(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                      const std::string &subDirectory, const std::string &playlistFile = {});

// Carries the plan out for the entries it was made from.
SyncReport CarryOutPlan(const UpdatePlan &plan, const std::vector<PlaylistEntry> &entries,
                        const SyncOptions &options = {});

} // namespace engine
