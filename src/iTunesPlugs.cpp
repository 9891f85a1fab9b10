#include "iTunesPlugs.h"

#include "iTunesPlugsMusicFolder.h"
#include "platform/convert.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/textfile.h"
#include "texts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <sys/mman.h>

namespace {

constexpr char kPlayerIndexSuffix[] = "\\.index.dat";
constexpr char kNewIndexSuffix[] = "\\.index.tmp";

// The bytes of a library file, most frequent first (the tabs of the indent, the
// angle brackets and letters of the tags, ...). A search for a marker over many
// lines goes by the one of its bytes that comes last here, or is missing.
constexpr std::string_view kCommonLibraryBytes =
    "\t<>etir/nkygsa\n0o2d1luC%c3TmAD459:8-6FM7bBPpRSNhLZEfGIUzKwJYHv";

// A fixed text looked for in the lines of the library file, in one line or in
// the bytes of many at once, by memchr on the marker's rarest byte: most lines
// are passed over in one step. The text is not copied and must outlive the
// marker.
class Marker
{
public:
    explicit Marker(std::string_view text) : m_text(text)
    {
        std::size_t rarest = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::size_t rank = std::min(kCommonLibraryBytes.find(text[i]), kCommonLibraryBytes.size());
            if (rank >= rarest) {
                rarest = rank;
                m_anchor = i;
            }
        }
        m_spansLines = text.empty() || text.find_first_of("\r\n") != std::string_view::npos;
    }

    bool in(std::string_view line) const { return firstIn(line) != std::string_view::npos; }

    // True when a search in the bytes of many lines can find the marker where
    // no single line holds it: an empty marker (no line holds it) or one with a
    // line end in it.
    bool spansLines() const { return m_spansLines; }

    // The position of the first occurrence in the bytes, or npos.
    std::size_t firstIn(std::string_view bytes) const
    {
        const std::size_t n = m_text.size();
        if (n == 0 || bytes.size() < n)
            return std::string_view::npos;
        const char anchor = m_text[m_anchor];
        const char *const base = bytes.data();
        const char *p = base + m_anchor;
        const char *const last = base + (bytes.size() - n) + m_anchor; // the anchor's last possible place
        while (p <= last) {
            const auto *q = static_cast<const char *>(std::memchr(p, anchor, static_cast<std::size_t>(last - p) + 1));
            if (!q)
                break;
            const char *start = q - m_anchor;
            // The first and last bytes rule out most places before a call of memcmp.
            if (start[0] == m_text[0] && start[n - 1] == m_text[n - 1]
                && std::memcmp(start, m_text.data(), n) == 0)
                return static_cast<std::size_t>(start - base);
            p = q + 1;
        }
        return std::string_view::npos;
    }

private:
    std::string_view m_text;
    std::size_t m_anchor = 0;
    bool m_spansLines = true;
};

bool holds(std::string_view line, const Marker &marker)
{
    return marker.in(line);
}

const Marker kTracksMarker("<key>Tracks</key>");
const Marker kPlaylistsMarker("<key>Playlists</key>");
const Marker kLocationKey("<key>Location</key>");
const Marker kMusicFolderKey("<key>Music Folder</key>");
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
    bool seek(const Marker &marker) { return search(marker, nullptr); }

    // As seek, but also stops at a line holding `stop`: true only when the
    // marker was found.
    bool seekWithin(const Marker &marker, const Marker &stop) { return search(marker, &stop); }

    void close() { m_file.close(); }

private:
    // The line-by-line search of seek and seekWithin (each line tested for the
    // marker first, then for the stop), but the lines of a read block that hold
    // neither are passed over by one search through all their bytes: a marker
    // holds no line end, so it lies in those bytes exactly when it lies in the
    // text of one of their lines.
    bool search(const Marker &marker, const Marker *stop)
    {
        const bool byBlock = !marker.spansLines() && (!stop || !stop->spansLines());
        for (;;) {
            if (holds(m_line, marker))
                return true;
            if (stop && holds(m_line, *stop))
                return false;
            while (byBlock) {
                const std::string_view lines = m_file.pendingLines();
                if (lines.empty())
                    break; // the next line comes through readLine
                const std::size_t hit = marker.firstIn(lines);
                std::size_t at = hit;
                if (stop) {
                    // A stop counts only on a line before the marker's.
                    const std::size_t stopHit = stop->firstIn(lines.substr(0, hit));
                    if (stopHit != std::string_view::npos
                        && (hit == std::string_view::npos || lines.find('\n', stopHit) < hit))
                        at = stopHit;
                }
                if (at == std::string_view::npos) {
                    m_file.skipPending(lines.size());
                    continue;
                }
                const std::size_t lineEnd = lines.rfind('\n', at);
                m_file.skipPending(lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
                // The line found holds the marker, or the stop and not the marker.
                next();
                return at == hit;
            }
            if (!next())
                return false;
        }
    }

    TextFile m_file;
    std::string_view m_line;
    bool m_pastEnd = false;
};

// Memory handed out in chunks of 2 MiB on a 2 MiB boundary that are never moved
// or copied, so that the system may back each with one large page: every fresh
// page costs a fault, and the texts of a big library fill thousands of small ones.
class ChunkStore
{
public:
#ifndef MELODROP_STORE_CHUNK_BYTES
#define MELODROP_STORE_CHUNK_BYTES (std::size_t(2) << 20)
#endif
    // The fuzzing build takes small chunks, so that small inputs fill several.
    static constexpr std::size_t kChunk = MELODROP_STORE_CHUNK_BYTES;
    static_assert((kChunk & (kChunk - 1)) == 0 && kChunk >= 4096, "a power of two, at least a page");

    // A new chunk of at least `size` bytes, a whole number of 2 MiB. Returns
    // its start; `available` receives its size.
    char *fresh(std::size_t size, std::size_t &available)
    {
        const std::size_t bytes = (std::max(size, kChunk) + kChunk - 1) / kChunk * kChunk;
        char *chunk = static_cast<char *>(std::aligned_alloc(kChunk, bytes));
        if (!chunk)
            throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        madvise(chunk, bytes, MADV_HUGEPAGE); // only advice: small pages serve as well
#endif
        m_chunks.emplace_back(chunk);
        available = bytes;
        return chunk;
    }

private:
    struct Free
    {
        void operator()(char *chunk) const { std::free(chunk); }
    };
    std::vector<std::unique_ptr<char, Free>> m_chunks;
};

// The location texts of all tracks by id; an id stored twice finds the text
// stored last. Each text is written once, behind its length, into chunks that
// never move; the (id, text) pairs are kept in the order stored, also in such
// chunks, and found by a binary search. Libraries list their tracks by rising
// id; for any other order finish() sorts a copy of the pairs.
class TrackTable
{
public:
    TrackTable() = default;
    TrackTable(const TrackTable &) = delete;
    TrackTable &operator=(const TrackTable &) = delete;

    void store(int id, std::string_view location)
    {
        const char *record = appendText(location);
        if (m_count != 0 && id <= m_lastId)
            m_ascending = false;
        m_lastId = id;
        if (m_count % kSlotsPerChunk == 0) {
            std::size_t available = 0;
            m_slotChunks.push_back(reinterpret_cast<Slot *>(m_store.fresh(kSlotsPerChunk * sizeof(Slot), available)));
        }
        m_slotChunks.back()[m_count % kSlotsPerChunk] = Slot{id, record};
        ++m_count;
    }

    // To be called after the last store and before the first find.
    void finish()
    {
        if (m_ascending)
            return;
        m_sorted.reserve(m_count);
        for (std::size_t i = 0; i < m_count; ++i)
            m_sorted.push_back(slot(i));
        // Stable: of the pairs of one id, the one stored last stays last.
        std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const Slot &a, const Slot &b) { return a.id < b.id; });
    }

    std::string_view find(int id) const
    {
        if (!m_ascending) {
            const auto after = std::upper_bound(m_sorted.begin(), m_sorted.end(), id,
                                                [](int wanted, const Slot &s) { return wanted < s.id; });
            if (after == m_sorted.begin() || (after - 1)->id != id)
                return {};
            return view((after - 1)->record);
        }
        std::size_t low = 0;
        std::size_t high = m_count;
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (slot(middle).id < id)
                low = middle + 1;
            else
                high = middle;
        }
        if (low == m_count || slot(low).id != id)
            return {};
        return view(slot(low).record);
    }

private:
    struct Slot
    {
        int id;
        const char *record;
    };
    static constexpr std::size_t kSlotsPerChunk = ChunkStore::kChunk / sizeof(Slot);

    const Slot &slot(std::size_t index) const { return m_slotChunks[index / kSlotsPerChunk][index % kSlotsPerChunk]; }

    const char *appendText(std::string_view text)
    {
        const std::size_t length = text.size();
        const std::size_t needed = sizeof length + length;
        if (m_left < needed)
            m_free = m_store.fresh(needed, m_left);
        char *record = m_free;
        std::memcpy(record, &length, sizeof length);
        if (length != 0)
            std::memcpy(record + sizeof length, text.data(), length);
        m_free += needed;
        m_left -= needed;
        return record;
    }

    static std::string_view view(const char *record)
    {
        std::size_t length = 0;
        std::memcpy(&length, record, sizeof length);
        return {record + sizeof length, length};
    }

    ChunkStore m_store;
    char *m_free = nullptr;
    std::size_t m_left = 0;
    std::vector<Slot *> m_slotChunks;
    std::size_t m_count = 0;
    int m_lastId = 0;
    bool m_ascending = true;
    std::vector<Slot> m_sorted; // the pairs by id, when they were not stored so
};

// A name that can stand for a file inside the sub-directory and nothing else:
// not empty, not "." or "..", without a folder or drive separator, and without
// the bytes that end a line of the index or a path of the system (CR, LF, NUL):
// written to the index such a name would read back as other names.
bool isPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    static constexpr std::string_view kNotInAName("\\/:\r\n\0", 6);
    return name.find_first_of(kNotInAName) == std::string_view::npos;
}

// A name in one letter case, as a file system that ignores case compares it:
// the letters of Windows-1252 fold to their small forms.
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
    bool outsideCp1252 = false;
    return DecodeLocation(location, outsideCp1252);
}

// The escapes of the 39 accented letters and signs that iTunes writes as
// UTF-8 are a part of Windows-1252: its every character is decoded in one pass.
std::string DecodeLocation(const std::string &location, bool &outsideCp1252)
{
    const std::string working = decodeEscapedUtf8(location, outsideCp1252);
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

    MusicFolder musicFolder;
    if (reader.seekWithin(kMusicFolderKey, kTracksMarker))
        musicFolder = MusicFolder(reader.line(), libraryPath);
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
    tracks.finish();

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
            entry.path = ReplaceAll(DecodeLocation(std::string(tracks.find(entry.trackId)), entry.outsideCp1252),
                                    "/", "\\");
            entry.path = musicFolder.relocate(entry.path);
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

    // Each name of the playlist, with the source of the file that stands under
    // it - the entry whose copy this run made, or for a file that was there
    // before, the first entry that found it; none while no file is there - and
    // whether the first loop saw a file under it. Nothing in this run removes
    // such a file, so the look at the old index need not ask again; a file
    // copied now, or one that was not there, is asked after.
    struct NameState
    {
        const std::string *source;
        bool found;
    };
    std::unordered_map<std::string_view, NameState> current;
    current.reserve(entries.size());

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

        for (std::size_t k = 0; k < entries.size(); ++k) {
            const PlaylistEntry &entry = entries[k];
            const std::string &name = names[k];
            if (name.empty()) {
                report.add(entry.path.empty() ? texts::format(texts::EntryWithoutLocation, entry.trackId)
                                              : entry.path);
                continue;
            }
            newIndex.writeLine(name);
            NameState &state = current.try_emplace(name, NameState{nullptr, false}).first->second;
            const std::string target = folder + name;
            if (FileAge(target) == -1) {
                // The player index is written before the copy, and handed to
                // the system: a run cut off during or after the copy still
                // knows the file is the tool's.
                playerIndex.writeLine(name);
                playerIndex.flush();
                if (CopyFileA(entry.path.c_str(), target.c_str(), 1))
                    state.source = &entry.path;
                else
                    report.add(name);
            } else {
                state.found = true;
                if (!state.source)
                    state.source = &entry.path;
                else if (*state.source != entry.path)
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

    // Filled just before the first delete: the files the playlist holds, by
    // identity, so that a name that differs only in letter case on a file
    // system that ignores case never deletes a file the playlist names. The new
    // index is kept the same way: with no sub-directory an index line can name
    // it, and without it the player index could not be replaced.
    std::unordered_set<FileIdentity, FileIdentityHash> currentFiles;
    bool currentFilesKnown = false;
    // Identities do not always tell (FAT through FUSE gives each spelling of a
    // name a number of its own). So a line that differs only in letter case
    // from the name of a playlist file that is there deletes only an entry the
    // folder holds spelled exactly as the line; on a file system that ignores
    // case there is none, the line merely names the playlist's file.
    std::unordered_set<std::string> currentFolded;
    std::optional<std::unordered_set<std::string>> folderNames;
    for (const std::string &line : indexLines) {
        // The index is a file on the player anyone can edit: only a plain name
        // inside the sub-directory may lead to a delete.
        if (!isPlainFileName(line))
            continue;
        const std::string target = folder + line;
        if (const auto it = current.find(line); it != current.end() && (it->second.found || FileAge(target) != -1))
            continue;
        if (!currentFilesKnown) {
            for (const auto &[name, state] : current) {
                if (const auto id = fileIdentity(folder + std::string(name))) {
                    currentFiles.insert(*id);
                    currentFolded.insert(foldCase(name));
                }
            }
            if (const auto id = fileIdentity(newIndexPath)) {
                currentFiles.insert(*id);
                currentFolded.insert(foldCase(std::string_view(kNewIndexSuffix).substr(1)));
            }
            currentFilesKnown = true;
        }
        const auto id = fileIdentity(target);
        if (id && currentFiles.count(*id) != 0)
            continue;
        if (currentFolded.count(foldCase(line)) != 0) {
            const std::size_t slash = target.rfind('\\');
            if (!folderNames) {
                std::string targetFolder = target.substr(0, slash);
                if (targetFolder == playerDrive)
                    targetFolder += '\\';
                const std::vector<std::string> entryNames = folderEntryNames(targetFolder);
                folderNames.emplace(entryNames.begin(), entryNames.end());
            }
            if (folderNames->count(target.substr(slash + 1)) == 0)
                continue;
        }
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
