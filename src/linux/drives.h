#pragma once
// Which folder stands behind a drive letter.
//
//   1. An entry "x:" in the folder "drives/" of the Windows directory (a link
//      to the drive's root, or a plain folder). Entries always win: a letter
//      with an entry is that entry's, whether it leads anywhere or not.
//   2. Volumes mounted directly below a media root (/media/$USER, /media,
//      /run/media/$USER), read from the mount table /proc/self/mountinfo: the
//      free letters from D: upward, in mount order. A volume keeps its letter
//      while it stays mounted, also when volumes mounted before it go away. A
//      volume that an entry already leads to gets no second letter.
//   3. Z: is the root of the file system, unless drives/ has "z:".
//
// Letters of the second kind are worked out again whenever the mount table
// or the folder drives/ has changed since the last question.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line of a mount table in the format of /proc/self/mountinfo, with the
// octal escapes (\040 for a blank, \011, \012, \134) of its paths decoded.
struct MountEntry
{
    int id = 0;
    int parentId = 0;
    std::string device;     // "major:minor"
    std::string root;       // the folder of the file system that is mounted
    std::string mountPoint; // where it is mounted
    std::string fsType;
    std::string source;
};

// Lines that are not in the format are passed over.
std::vector<MountEntry> parseMountInfo(std::string_view text);

// A volume and the letter it holds (lower case).
struct VolumeLetter
{
    char letter = 0;
    std::string volume;     // device and file system root: one volume mounted twice is one volume
    std::string mountPoint; // the mount point that the letter leads to
};

// One step of the automatic letters: the volumes below the media roots in
// `mounts`, each with the letter it held in `previous` while that is free, the
// others with the lowest free letter from d to y, in mount order. A letter in
// `takenLetters` (the entries of drives/) is never given, nor is a volume
// whose mount point is in `takenMountPoints` (an entry leads there). Of one
// volume mounted twice the first mount point counts; of mounts on the same
// mount point the last, which hides the others. Mount points below another
// volume's and the media roots themselves get no letter.
std::vector<VolumeLetter> assignDriveLetters(const std::vector<VolumeLetter> &previous,
                                             const std::vector<MountEntry> &mounts,
                                             const std::vector<std::string> &mediaRoots, std::string_view takenLetters,
                                             const std::vector<std::string> &takenMountPoints);

// /media/$USER, /media, /run/media/$USER.
std::vector<std::string> defaultMediaRoots();

// The mount table read now: /proc/self/mountinfo, or what a test set.
std::string mountTablePath();

// For tests: another mount table file and other media roots. Forgets the
// letters given so far.
void setMountTableForTesting(const std::string &path, const std::vector<std::string> &mediaRoots);
// Back to /proc/self/mountinfo and the default media roots.
void resetMountTableForTesting();

// True when drives/ has an entry for the letter (a link, whether it leads
// anywhere or not, or a folder).
bool hasDriveEntry(char letter);

// The native root of a letter that has no entry in drives/: its volume's mount
// point, "/" for Z:, nothing for any other letter.
std::optional<std::string> automaticDriveRoot(char letter);

enum class DriveKind {
    Entry,
    Volume,
    FileSystemRoot
};

// A letter that leads to a folder now.
struct MappedDrive
{
    char letter = 0; // upper case
    DriveKind kind = DriveKind::Entry;
    std::string root;         // native: the entry itself, the mount point, or "/"
    std::string resolvedRoot; // the root with every link resolved
    std::string label;        // the last part of the resolved root, "/" for the file system's root
};

// Every letter from A to Z whose drive is there, in letter order.
std::vector<MappedDrive> mappedDrives();
