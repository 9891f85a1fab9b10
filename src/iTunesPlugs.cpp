#include "iTunesPlugs.h"

#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/textfile.h"
#include "texts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

constexpr char kPlayerIndexSuffix[] = "\\.index.dat";
constexpr char kNewIndexSuffix[] = "\\.index.tmp";

// The escapes of the accented letters and signs iTunes writes as UTF-8, and the
// Windows-1252 character of each, in step: the n-th item of one text belongs to
// the n-th of the other. Every item ends with a comma.
constexpr std::string_view kEscapeTexts = "%C3%A4,%C3%84,%C3%B6,%C3%96,%C3%BC,%C3%9C,%C3%A1,%C3%81,%C3%A9,%C3%89,"
                                          "%C3%AD,%C3%8D,%C3%B3,%C3%93,%C3%BA,%C3%9A,%C3%A0,%C3%80,%C3%A8,%C3%88,"
                                          "%C3%AC,%C3%8C,%C3%B2,%C3%92,%C3%B9,%C3%99,%C3%A2,%C3%82,%C3%AA,%C3%8A,"
                                          "%C3%AE,%C3%8E,%C3%B4,%C3%94,%C3%BB,%C3%9B,%C2%B0,%C2%B4,%C3%9F,";
constexpr std::string_view kEscapeCharacters = "\xE4,\xC4,\xF6,\xD6,\xFC,\xDC,\xE1,\xC1,\xE9,\xC9,"
                                               "\xED,\xCD,\xF3,\xD3,\xFA,\xDA,\xE0,\xC0,\xE8,\xC8,"
                                               "\xEC,\xCC,\xF2,\xD2,\xF9,\xD9,\xE2,\xC2,\xEA,\xCA,"
                                               "\xEE,\xCE,\xF4,\xD4,\xFB,\xDB,\xB0,\xB4,\xDF,";

// A fixed text looked for in the lines of the library file, with a skip table
// (Horspool): most lines are passed over in a few steps each. The text is not
// copied and must outlive the marker.
class Marker
{
public:
    explicit Marker(std::string_view text) : m_text(text)
    {
        m_skip.fill(text.size());
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            m_skip[static_cast<unsigned char>(text[i])] = text.size() - 1 - i;
    }

    bool in(std::string_view line) const
    {
        const std::size_t n = m_text.size();
        if (n == 0 || line.size() < n)
            return false;
        const char last = m_text[n - 1];
        for (std::size_t pos = 0; pos + n <= line.size();) {
            const char c = line[pos + n - 1];
            if (c == last && std::memcmp(line.data() + pos, m_text.data(), n - 1) == 0)
                return true;
            pos += m_skip[static_cast<unsigned char>(c)];
        }
        return false;
    }

private:
    std::string_view m_text;
    std::array<std::size_t, 256> m_skip{};
};

bool holds(std::string_view line, const Marker &marker)
{
    return marker.in(line);
}

const Marker kTracksMarker("<key>Tracks</key>");
const Marker kPlaylistsMarker("<key>Playlists</key>");
const Marker kLocationKey("<key>Location</key>");
const Marker kNameKey("<key>Name</key><string>");
const Marker kDictClose("</dict>");
const Marker kArrayOpen("<array>");
const Marker kArrayClose("</array>");
constexpr std::string_view kNameTagOpen = "<string>";
constexpr std::string_view kNameTagClose = "</string>";

// A part of a text by position (from 1) and count that never fails: a position
// before the start counts as the start; past the end, or a count below 1, gives
// the empty text; a count reaching past the end stops there.
std::string_view part(std::string_view text, std::ptrdiff_t position, std::ptrdiff_t count)
{
    if (position < 1)
        position = 1;
    const auto size = static_cast<std::ptrdiff_t>(text.size());
    if (position > size || count < 1)
        return {};
    const std::ptrdiff_t available = size - position + 1;
    return text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(std::min(count, available)));
}

std::ptrdiff_t lengthOf(std::string_view line)
{
    return static_cast<std::ptrdiff_t>(line.size());
}

// The value cut out of a track key line: two tabs and "<key>" before, "</key>" after.
std::string_view trackKeyText(std::string_view line)
{
    return part(line, 8, lengthOf(line) - 13);
}

// The path part of a Location line: three tabs, the key, "<string>" and the URL
// prefix "file://localhost/" before, "</string>" after.
std::string_view locationText(std::string_view line)
{
    return part(line, 48, lengthOf(line) - 56);
}

// The value cut out of an item key line: five tabs, "<key>Track ID</key><integer>"
// before, "</integer>" after.
std::string_view itemKeyText(std::string_view line)
{
    return part(line, 34, lengthOf(line) - 43);
}

// Track ids are almost always plain digits; those are converted here without
// building a text. Everything else goes through the runtime's conversion, which
// accepts the same numbers and raises its error for the rest.
int toTrackId(std::string_view text)
{
    if (!text.empty() && text.size() <= 9) {
        int value = 0;
        bool plain = true;
        for (char c : text) {
            if (c < '0' || c > '9') {
                plain = false;
                break;
            }
            value = value * 10 + (c - '0');
        }
        if (plain)
            return value;
    }
    return StrToInt(std::string(text));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The escape table as a lookup: for "%C2%xy" and "%C3%xy" (upper-case digits
// only, as iTunes writes them) the character, or 0 when the pair is not in the
// table. Built once by walking the two table texts in step.
struct EscapeLookup
{
    std::array<std::array<char, 256>, 2> character{}; // [lead C2/C3][second byte]

    EscapeLookup()
    {
        std::string_view escapes = kEscapeTexts;
        std::string_view characters = kEscapeCharacters;
        while (escapes.find(',') != std::string_view::npos) {
            const std::string_view escape = escapes.substr(0, escapes.find(','));
            const std::string_view ch = characters.substr(0, characters.find(','));
            escapes.remove_prefix(escapes.find(',') + 1);
            characters.remove_prefix(characters.find(',') + 1);
            const int lead = escape[2] == '2' ? 0 : 1;
            const int second = hexDigit(escape[4]) * 16 + hexDigit(escape[5]);
            character[static_cast<std::size_t>(lead)][static_cast<std::size_t>(second)] = ch[0];
        }
    }
};

bool isUpperHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The table pass in one scan. Replacing the 39 escapes one after the other over
// the whole text gives the same bytes: no two escapes of the table can overlap
// (the second byte of each is 80-BF, never a lead C2/C3), and every replacement
// is a single character of code B0 or above, which no escape holds, so no
// replacement forms a new occurrence with its neighbours.
std::string replaceTableEscapes(const std::string &location)
{
    static const EscapeLookup lookup;
    std::string out;
    out.reserve(location.size());
    const std::size_t n = location.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = location[i];
        if (c == '%' && i + 6 <= n && location[i + 1] == 'C' && (location[i + 2] == '2' || location[i + 2] == '3')
            && location[i + 3] == '%' && isUpperHexDigit(location[i + 4]) && isUpperHexDigit(location[i + 5])) {
            const int lead = location[i + 2] == '2' ? 0 : 1;
            const int second = hexDigit(location[i + 4]) * 16 + hexDigit(location[i + 5]);
            const char ch = lookup.character[static_cast<std::size_t>(lead)][static_cast<std::size_t>(second)];
            if (ch != 0) {
                out += ch;
                i += 6;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// The library file read line by line, with the end of the file as a stop for
// every search.
class LibraryReader
{
public:
    explicit LibraryReader(const std::string &path) { m_file.openRead(path); }

    // The line in hand. Valid until the next call on the reader.
    std::string_view line() const { return m_line; }
    // True once a read found the end of the file: the line in hand is then empty
    // and came from no line of the file.
    bool pastEnd() const { return m_pastEnd; }

    // Reads the next line into the line in hand; false at the end of the file.
    bool next()
    {
        if (m_file.eof()) {
            m_line = {};
            m_pastEnd = true;
            return false;
        }
        m_line = m_file.readLine();
        return true;
    }

    // Reads until the line in hand holds the marker (the line in hand is tested
    // first); false when the file ends first.
    bool seek(const Marker &marker)
    {
        while (!holds(m_line, marker)) {
            if (!next())
                return false;
        }
        return true;
    }

    // As seek, but also stops at a line holding `stop`: true only when the
    // marker was found.
    bool seekWithin(const Marker &marker, const Marker &stop)
    {
        for (;;) {
            if (holds(m_line, marker))
                return true;
            if (holds(m_line, stop) || !next())
                return false;
        }
    }

    void close() { m_file.close(); }

private:
    TextFile m_file;
    std::string_view m_line;
    bool m_pastEnd = false;
};

// The location texts of all tracks. Ids in a dense range are addressed directly;
// the rest (negative, or far beyond the number of tracks) are kept in a map, so
// any id works without a table sized for it. The dense range grows with the
// number of tracks, so an id kept in the map may later fall inside it: a slot
// never filled there sends the look-up on to the map.
class TrackTable
{
public:
    void store(int id, std::string_view location)
    {
        const Slot slot{m_arena.size(), location.size()};
        m_arena.append(location);
        ++m_count;
        if (id >= 0 && static_cast<std::size_t>(id) < denseBound()) {
            const auto index = static_cast<std::size_t>(id);
            if (index >= m_dense.size())
                m_dense.resize(std::max(index + 1, std::min(m_dense.size() * 2, denseBound())));
            m_dense[index] = slot;
            if (!m_sparse.empty())
                m_sparse.erase(id);
        } else {
            m_sparse[id] = slot;
        }
    }

    std::string_view find(int id) const
    {
        if (id >= 0 && static_cast<std::size_t>(id) < m_dense.size()) {
            const Slot &slot = m_dense[static_cast<std::size_t>(id)];
            if (slot.offset != kUnset)
                return view(slot);
        }
        const auto it = m_sparse.find(id);
        return it == m_sparse.end() ? std::string_view() : view(it->second);
    }

private:
    static constexpr std::size_t kUnset = static_cast<std::size_t>(-1);
    struct Slot
    {
        std::size_t offset = kUnset;
        std::size_t length = 0;
    };

    std::size_t denseBound() const { return (std::size_t(1) << 20) + 4 * m_count; }
    std::string_view view(const Slot &slot) const { return std::string_view(m_arena).substr(slot.offset, slot.length); }

    std::string m_arena;
    std::vector<Slot> m_dense;
    std::unordered_map<int, Slot> m_sparse;
    std::size_t m_count = 0;
};

// A name that can stand for a file inside the sub-directory and nothing else:
// not empty, not "." or "..", and without a folder or drive separator.
bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of("\\/:") == std::string_view::npos;
}

struct FileIdentityHash
{
    std::size_t operator()(const FileIdentity &id) const noexcept
    {
        return std::hash<std::uint64_t>()(id.device * 0x9E3779B97F4A7C15ull ^ id.inode);
    }
};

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

std::string ReplaceAll(const std::string &text, const std::string &pattern, const std::string &replacement)
{
    std::string working = text;
    if (pattern.empty())
        return working;
    if (replacement.find(pattern) != std::string::npos) {
        // Searching again from the start would find the pattern inside its own
        // replacement for ever; such a call replaces each occurrence once.
        std::size_t at = working.find(pattern);
        while (at != std::string::npos) {
            working.replace(at, pattern.size(), replacement);
            at = working.find(pattern, at + replacement.size());
        }
        return working;
    }
    // Every occurrence is searched from the start again, so one that a
    // replacement forms with the text before it is replaced as well. The text
    // before the last replacement holds no occurrence, so the search may begin
    // where an occurrence could first reach into the replacement.
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = working.find(pattern, from);
        if (at == std::string::npos)
            return working;
        working.replace(at, pattern.size(), replacement);
        from = at >= pattern.size() - 1 ? at - (pattern.size() - 1) : 0;
    }
}

std::string DecodeLocation(const std::string &location)
{
    const std::string working = replaceTableEscapes(location);
    std::string out;
    out.reserve(working.size());
    const std::size_t n = working.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = working[i];
        if (c == '%') {
            if (i + 2 >= n) {
                // Fewer than two characters after the last "%": they stay as they are.
                out.append(working, i, std::string::npos);
                break;
            }
            const int high = hexDigit(working[i + 1]);
            const int low = hexDigit(working[i + 2]);
            int code;
            if (high >= 0 && low >= 0)
                code = high * 16 + low;
            else
                code = StrToInt(std::string("$") + working[i + 1] + working[i + 2]);
            out += static_cast<char>(code & 0xFF);
            i += 3;
        } else if (c == '&' && i + 4 < n && working[i + 1] == '#' && working[i + 4] == ';') {
            const char d1 = working[i + 2];
            const char d2 = working[i + 3];
            int code;
            if (d1 >= '0' && d1 <= '9' && d2 >= '0' && d2 <= '9')
                code = (d1 - '0') * 10 + (d2 - '0');
            else
                code = StrToInt(std::string{d1, d2});
            out += static_cast<char>(code & 0xFF);
            i += 5;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

std::string ExtractName(const std::string &path)
{
    const std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

void ListPlaylists(const std::string &libraryPath, PlaylistList &list)
{
    list.clear();
    if (libraryPath.empty())
        raiseInOutError(3);
    TextFile file;
    file.openRead(libraryPath);

    std::string_view line;
    while (!holds(line, kPlaylistsMarker)) {
        if (file.eof()) {
            file.close();
            throw ESyncError(texts::format(texts::NoPlaylists, libraryPath));
        }
        line = file.readLine();
    }

    // The view of a line lasts only until the next call on the file, the
    // end-of-file test included: each line is looked at as soon as it is read.
    bool isNameLine = false;
    std::string name;
    auto readNext = [&] {
        line = file.readLine();
        isNameLine = holds(line, kNameKey);
        if (!isNameLine)
            return;
        name.clear();
        const std::size_t start = line.find(kNameTagOpen) + kNameTagOpen.size();
        const std::size_t close = line.find(kNameTagClose);
        if (close != std::string_view::npos && close >= start)
            name.assign(line.substr(start, close - start));
    };

    readNext();
    bool atEnd = file.eof();
    while (!atEnd) {
        while (!isNameLine) {
            if (file.eof()) {
                atEnd = true;
                break;
            }
            readNext();
        }
        // A name line that is the last line of the file adds nothing.
        if (atEnd || file.eof())
            break;
        list.add(name);
        readNext();
        atEnd = file.eof();
    }
    file.close();
}

std::vector<PlaylistEntry> ResolvePlaylist(const std::string &libraryPath, const std::string &playlistName)
{
    if (libraryPath.empty())
        raiseInOutError(3);
    LibraryReader reader(libraryPath);

    if (!reader.seek(kTracksMarker)) {
        reader.close();
        throw ESyncError(texts::format(texts::NotALibrary, libraryPath));
    }
    reader.next(); // the opening line of the Tracks dictionary
    reader.next(); // the first track key line, or the closing line of an empty Tracks section

    TrackTable tracks;
    while (!holds(reader.line(), kDictClose) && !reader.pastEnd()) {
        const int id = toTrackId(trackKeyText(reader.line()));
        // A track without a Location line ends its search at its own closing
        // line, so no later track's location lands under its id.
        if (reader.seekWithin(kLocationKey, kDictClose))
            tracks.store(id, locationText(reader.line()));
        reader.seek(kDictClose);
        reader.next();
    }

    const std::string nameLineText = "<key>Name</key><string>" + playlistName + "</string>";
    const Marker nameLine(nameLineText);
    if (!reader.seek(nameLine)) {
        reader.close();
        throw ESyncError(texts::format(texts::PlaylistNotFound, playlistName));
    }

    std::vector<PlaylistEntry> entries;
    // A playlist without items has no array: its own closing line ends the search.
    if (reader.seekWithin(kArrayOpen, kDictClose)) {
        reader.next();
        while (!holds(reader.line(), kArrayClose)) {
            if (!reader.next())
                break;
            PlaylistEntry entry;
            entry.trackId = toTrackId(itemKeyText(reader.line()));
            entry.path = ReplaceAll(DecodeLocation(std::string(tracks.find(entry.trackId))), "/", "\\");
            entries.push_back(std::move(entry));
            reader.next();
            reader.next();
        }
    }
    if (reader.pastEnd()) {
        // The file ends inside the chosen playlist: it was cut off, and what was
        // read is not the whole playlist.
        reader.close();
        raiseInOutError(100);
    }
    reader.close();
    return entries;
}

SyncReport UpdatePlayer(const std::vector<PlaylistEntry> &entries, const std::string &playerDrive,
                        const std::string &subDirectory)
{
    const std::string playerIndexPath = playerDrive + kPlayerIndexSuffix;
    const std::string newIndexPath = playerDrive + kNewIndexSuffix;
    const std::string folder = playerDrive + "\\" + subDirectory;

    // The file name of each entry; empty for an entry that names no file.
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const PlaylistEntry &entry : entries) {
        std::string name = entry.path.empty() ? std::string() : ExtractName(entry.path);
        names.push_back(isPlainFileName(name) ? std::move(name) : std::string());
    }

    ReportBuilder report;
    {
        // Declared in this order so that on an error the player index is closed
        // first, as on the ordinary way.
        TextFile newIndex;
        TextFile playerIndex;
        newIndex.create(newIndexPath);
        if (FileAge(playerIndexPath) != -1) {
            playerIndex.openAppend(playerIndexPath);
            // A last line without its line end would swallow the first name written now.
            if (playerIndex.endsWithoutLineEnd())
                playerIndex.write("\r\n");
        } else {
            playerIndex.create(playerIndexPath);
        }

        // Copies cut off by an earlier run leave temporary files behind in the
        // folder the targets go to.
        std::string copyFolder = folder.substr(0, folder.rfind('\\'));
        if (copyFolder == playerDrive)
            copyFolder += '\\';
        removeCopyTemporaries(copyFolder);

        std::unordered_map<std::string, const std::string *> firstSource;
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const PlaylistEntry &entry = entries[k];
            const std::string &name = names[k];
            if (name.empty()) {
                report.add(entry.path.empty() ? texts::format(texts::EntryWithoutLocation, entry.trackId)
                                              : entry.path);
                continue;
            }
            newIndex.writeLine(name);
            const auto [first, isFirst] = firstSource.try_emplace(name, &entry.path);
            const std::string target = folder + name;
            if (FileAge(target) == -1) {
                // The player index is written before the copy: a run cut off
                // during the copy still knows the file is the tool's.
                playerIndex.writeLine(name);
                if (!CopyFileA(entry.path.c_str(), target.c_str(), 1))
                    report.add(name);
            } else if (!isFirst && *first->second != entry.path) {
                report.add(texts::format(texts::SameFileNameAsOther, name));
            }
        }
        playerIndex.close();
        newIndex.close();
    }

    std::vector<std::string> indexLines;
    {
        TextFile playerIndex;
        playerIndex.openRead(playerIndexPath);
        while (!playerIndex.eof())
            indexLines.emplace_back(playerIndex.readLine());
        playerIndex.close();
    }

    std::unordered_set<std::string_view> current;
    for (const std::string &name : names) {
        if (!name.empty())
            current.insert(name);
    }
    // Filled just before the first delete: the files the playlist holds, by
    // identity, so that a name that differs only in letter case on a file
    // system that ignores case never deletes a file the playlist names. The new
    // index is kept the same way: with no sub-directory an index line can name
    // it, and without it the player index could not be replaced.
    std::unordered_set<FileIdentity, FileIdentityHash> currentFiles;
    bool currentFilesKnown = false;
    for (const std::string &line : indexLines) {
        // The index is a file on the player anyone can edit: only a plain name
        // inside the sub-directory may lead to a delete.
        if (!isPlainFileName(line))
            continue;
        const std::string target = folder + line;
        if (current.count(line) != 0 && FileAge(target) != -1)
            continue;
        if (!currentFilesKnown) {
            for (const std::string_view name : current) {
                if (const auto id = fileIdentity(folder + std::string(name)))
                    currentFiles.insert(*id);
            }
            if (const auto id = fileIdentity(newIndexPath))
                currentFiles.insert(*id);
            currentFilesKnown = true;
        }
        const auto id = fileIdentity(target);
        if (id && currentFiles.count(*id) != 0)
            continue;
        DeleteFileA(target.c_str());
    }

    // One step, so that a run cut off at any point leaves a player index.
    MoveFileExA(newIndexPath.c_str(), playerIndexPath.c_str(), MOVEFILE_REPLACE_EXISTING);
    return report.take(static_cast<int>(entries.size()));
}

SyncReport SyncPlaylist(const std::string &libraryPath, const std::string &playerDrive,
                        const std::string &playlistName, const std::string &subDirectory)
{
    const std::vector<PlaylistEntry> entries = ResolvePlaylist(libraryPath, playlistName);
    return UpdatePlayer(entries, playerDrive, subDirectory);
}

bool syncSucceeded(const SyncReport &report)
{
    return report.notCopiedCount == 0;
}

std::string syncReportText(const SyncReport &report)
{
    if (syncSucceeded(report))
        return texts::Completed;
    std::string text = texts::format(texts::CompletedWithFailures, report.notCopiedCount, report.entryCount);
    for (const std::string &line : report.notCopied)
        text += "\n" + line;
    if (report.notCopiedCount > static_cast<int>(report.notCopied.size()))
        text += std::string("\n") + texts::MoreFailures;
    return text;
}
