#include "engine/libraryreader.h"

#include "platform/convert.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// The bytes of a library file, most frequent first (the tabs of the indent, the
// angle brackets and letters of the tags, ...). A search for a marker over many
// lines goes by the one of its bytes that comes last here, or is missing.
constexpr std::string_view kCommonLibraryBytes =
    "\t<>etir/nkygsa\n0o2d1luC%c3TmAD459:8-6FM7bBPpRSNhLZEfGIUzKwJYHv";

} // namespace

const Marker kTracksMarker("<key>Tracks</key>");
const Marker kPlaylistsMarker("<key>Playlists</key>");
const Marker kLocationKey("<key>Location</key>");
const Marker kNameKey(kNameLinePrefix);
const Marker kDictClose("</dict>");
const Marker kArrayOpen("<array>");
const Marker kArrayClose("</array>");

Marker::Marker(std::string_view text) : m_text(text)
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

// The line-by-line search of seek and seekWithin (each line tested for the
// marker first, then for the stop), but the lines of a read block that hold
// neither are passed over by one search through all their bytes: a marker
// holds no line end, so it lies in those bytes exactly when it lies in the
// text of one of their lines.
bool LibraryReader::search(const Marker &marker, const Marker *stop)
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

} // namespace engine
