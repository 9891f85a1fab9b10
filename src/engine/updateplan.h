#pragma once
// The player update decided before it acts. The plan is made from the
// playlist's entries, the music folder and the old player index; making it
// reads the player and changes nothing. It holds every decision of the run:
// each title's name and what becomes of it, what leaves the player, and the
// room. Carrying it out (playerupdate.h) copies, deletes and replaces the
// index in a fixed order of safe steps and decides nothing again.
#include "engine/playernames.h"
#include "engine/playlistentry.h"
#include "winapi/files.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

// What the update does with one playlist entry.
enum class EntryAction {
    Copy,         // no file under its name: the source is copied there
    Replace,      // a file of the tool's that no title of the playlist is stands under its name:
                  // it leaves, and the source is copied there
    AlreadyThere, // the title's file stands under its name (the same size as its source)
    Repeat,       // the title of an earlier entry once more: on the player when that one is
    NotPossible,  // nothing is copied; the title is listed in the report
};

// Why an entry cannot be put on the player.
enum class NotPossibleReason {
    None,
    NoLocation,    // its track has no location in the library
    NotAFileName,  // its path ends in no file name (empty, "..", a folder, ...)
    SourceMissing, // no file at its path on the PC
};

struct PlannedEntry
{
    EntryAction action = EntryAction::NotPossible;
    NotPossibleReason reason = NotPossibleReason::None;
    std::string name;                // its file name in the music folder; empty when it has none
    std::uint64_t bytes = 0;         // the size of the source, for a copy
    std::uint64_t replacedBytes = 0; // for a Replace: the size of the file that leaves
    // An AlreadyThere whose file the user put there: no index lists the name,
    // and none will, so that no run ever deletes it.
    bool usersFile = false;
    // For a copy when the room is short: it fits into what the player has
    // free after the copies before it.
    bool fits = true;
    // The entry of this title's first occurrence (the entry itself for the first).
    std::size_t title = 0;
};

struct UpdatePlan
{
    std::string playerDrive;
    std::string folder;          // the music folder as the front of a file's path: "E:\Musik\"
    std::string playerIndexPath; // "E:\.index.dat"
    std::string newIndexPath;    // "E:\.index.tmp"
    std::string copyFolder;      // where copies leave their temporaries
    // Temporaries that interrupted copies left in copyFolder; the run removes them.
    std::vector<std::string> copyTemporaries;

    // The old player index's lines, as read; empty when there is none.
    std::vector<std::string> oldIndex;

    std::vector<PlannedEntry> entries; // one per playlist entry, in playlist order
    // The lines of the old index whose files leave the player, in index order,
    // each once. Carried out only after one more look that the line does not
    // name a file the playlist holds.
    std::vector<std::string> deletes;
    int deletedTitles = 0; // the deletes and replaces that take a title (not a playlist file) away
    // A run that takes this many titles away or more asks before it changes anything.
    static constexpr int DeletesAsked = 20;
    bool asksBeforeDeleting() const { return deletedTitles >= DeletesAsked; }

    // The playlist file written beside the titles ("Urlaub.m3u"); empty for
    // none. It is managed like a title, and never written over a file of the
    // user's or a title's.
    std::string playlistFile;

    // Room, in bytes as the player's file system allocates them (whole clusters).
    std::uint64_t clusterBytes = 1;
    std::uint64_t bytesToCopy = 0; // every planned copy
    std::uint64_t bytesFreed = 0;  // by the deletes and the replaces
    std::uint64_t bytesFree = 0;   // free on the player, the leftover temporaries counted as free
    std::uint64_t bytesKept = 0;   // kept free for the indexes, the playlist file and the folder's entries
    // The copies need the room the deletes free: the deletes go first.
    bool deletesFirst = false;
    // Not every copy fits even after the deletes: the user is asked, and with
    // a yes only the copies marked `fits` are made.
    bool roomShort = false;

    // The old index holds, byte for byte, what the new one would: a run with
    // nothing to copy, delete or write then leaves both indexes alone.
    bool indexUnchanged = false;

    int copyCount() const;
    // The copies the run sets out to make: with a short room, those that fit.
    int copiesToMake() const;
};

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
    explicit FolderSpellings(const UpdatePlan &plan) : m_plan(plan) { }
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
    explicit PlaylistFileGuard(const UpdatePlan &plan) : m_plan(plan), m_spellings(plan) { }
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

// With a playlistFile, the plan also writes that file (unless a title or a
// file of the user's has its name). The room is planned apart (roomplan.h).
UpdatePlan PlanUpdate(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                      const std::string &subDirectory, const std::string &playlistFile = {});

// The size of an entry's source, by its exact name; nothing when it is not there.
std::optional<std::uint64_t> sourceSize(const PlaylistEntry &entry);

} // namespace engine
