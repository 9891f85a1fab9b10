#pragma once
// Reading the library file as iTunes writes it: the fixed texts looked for in
// its lines, the values cut out of the lines by position, and a reader that
// searches many lines at once.
#include "winapi/textfile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace engine {

// A part of a text by position (from 1) and count that never fails: a position
// before the start counts as the start; past the end, or a count below 1, gives
// the empty text; a count reaching past the end stops there.
inline std::string_view part(std::string_view text, std::ptrdiff_t position, std::ptrdiff_t count)
{
    if (position < 1)
        position = 1;
    const auto size = static_cast<std::ptrdiff_t>(text.size());
    if (position > size || count < 1)
        return {};
    const std::ptrdiff_t available = size - position + 1;
    return text.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(std::min(count, available)));
}

// A fixed text looked for in the lines of the library file, in one line or in
// the bytes of many at once. The search compares two of the marker's bytes,
// the rarest in a library and the next rarest, at 32 places at once in AVX2
// vectors; only a place where both match is compared whole, so that most
// lines are passed over at the speed of the memory, without a call or a
// branch per line (without AVX2: memchr on the rarest byte). The text is not
// copied and must outlive the marker.
class Marker
{
public:
    explicit Marker(std::string_view text);

    bool in(std::string_view line) const { return firstIn(line) != std::string_view::npos; }

    // True when a search in the bytes of many lines can find the marker where
    // no single line holds it: an empty marker (no line holds it) or one with a
    // line end in it.
    bool spansLines() const { return m_spansLines; }

    // The position of the first occurrence in the bytes, or npos.
    std::size_t firstIn(std::string_view bytes) const;

    // The position of the first occurrence of `first` or of `second` in the
    // bytes, or npos; `isSecond` tells which (where both start at one place,
    // `first`).
    static std::size_t firstOfTwo(std::string_view bytes, const Marker &first, const Marker &second, bool &isSecond);
    // The same for three markers; `which` is 0, 1 or 2 (of several at one
    // place, the first in this order), -1 when none is found.
    static std::size_t firstOfThree(std::string_view bytes, const Marker &a, const Marker &b, const Marker &c,
                                    int &which);

private:
    std::string_view m_text;
    std::size_t m_anchor = 0; // the place of the rarest byte
    std::size_t m_second = 0; // the place of the next rarest (the anchor's for a marker of one byte)
    bool m_spansLines = true;
};

// The searches use AVX2 where the processor has it. Tests turn that off to
// check the search by memchr, which every other processor takes.
void useVectorSearch(bool use);

inline bool holds(std::string_view line, const Marker &marker)
{
    return marker.in(line);
}

extern const Marker kTracksMarker;
extern const Marker kPlaylistsMarker;
extern const Marker kLocationKey;
extern const Marker kSizeKey;
extern const Marker kNameKey;
extern const Marker kDictClose;
extern const Marker kArrayOpen;
extern const Marker kArrayClose;
inline constexpr std::string_view kNameLinePrefix = "<key>Name</key><string>";
inline constexpr std::string_view kNameTagOpen = "<string>";
inline constexpr std::string_view kNameTagClose = "</string>";

// A line of a fixed form: the value between a prefix and a suffix, cut out by
// their lengths alone, as the library's own writer lays the lines out. The
// bytes of the prefix and suffix are not compared: a line of another form gives
// whatever stands at those places.
struct LineForm
{
    std::string_view prefix;
    std::string_view suffix;

    std::string_view valueOf(std::string_view line) const
    {
        const auto size = static_cast<std::ptrdiff_t>(line.size());
        const auto around = static_cast<std::ptrdiff_t>(prefix.size() + suffix.size());
        return part(line, static_cast<std::ptrdiff_t>(prefix.size()) + 1, size - around);
    }
};

// The key line that opens a track: "\t\t<key>1234</key>".
inline constexpr LineForm kTrackKeyLine{"\t\t<key>", "</key>"};
// A track's Location line; the value is the path part of the URL.
inline constexpr LineForm kLocationLine{"\t\t\t<key>Location</key><string>file://localhost/", "</string>"};
// A track's Size line: the bytes of its file as a decimal number.
inline constexpr LineForm kSizeLine{"\t\t\t<key>Size</key><integer>", "</integer>"};
// A playlist item: "\t\t\t\t\t<key>Track ID</key><integer>1234</integer>".
inline constexpr LineForm kItemLine{"\t\t\t\t\t<key>Track ID</key><integer>", "</integer>"};

// A track id or item id as it stands in its line; raises the conversion error
// for anything that is not a number.
int toTrackId(std::string_view text);

// A file size as it stands in a Size line; 0 for anything but a plain decimal
// number that fits (the size is only a hint, never an error).
std::uint64_t toLibrarySize(std::string_view text);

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

    // True when no byte of the file follows the line in hand. May read the
    // next block: the line in hand is not valid after it.
    bool atEnd() { return m_file.eof(); }

    // Reads the next line into the line in hand; false at the end of the file.
    // A line among the pending lines of the read block is cut out of them
    // directly: its text is its bytes less the CR of a CR LF.
    bool next()
    {
        const std::string_view lines = m_file.pendingLines();
        if (!lines.empty()) {
            const auto *lf = static_cast<const char *>(std::memchr(lines.data(), '\n', lines.size()));
            std::size_t length = static_cast<std::size_t>(lf - lines.data());
            m_file.skipPending(length + 1);
            if (length != 0 && lines[length - 1] == '\r')
                --length;
            m_line = lines.substr(0, length);
            return true;
        }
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

    // Reads until the line in hand holds one of the three markers (the line in
    // hand is tested first) and returns which (0, 1, 2; of several in one line
    // the first in this order), or -1 when the file ends first.
    int seekFirst(const Marker &a, const Marker &b, const Marker &c);

    // The size of the file when it was opened.
    std::uint64_t fileBytes() const { return m_file.fileBytes(); }
    // The bytes of the file after the line in hand.
    std::uint64_t bytesAfterLine() const { return m_file.bytesLeft(); }

    void close() { m_file.close(); }

private:
    bool search(const Marker &marker, const Marker *stop);

    TextFile m_file;
    std::string_view m_line;
    bool m_pastEnd = false;
};

} // namespace engine
