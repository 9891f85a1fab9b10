#include "engine/libraryreader.h"

#include "winapi/convert.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine {

namespace {

// The bytes of a library file, most frequent first (the tabs of the indent, the
// angle brackets and letters of the tags, ...). A search for a marker over many
// lines goes by the one of its bytes that comes last here, or is missing.
constexpr std::string_view kCommonLibraryBytes = "\t<>etir/nkygsa\n0o2d1luC%c3TmAD459:8-6FM7bBPpRSNhLZEfGIUzKwJYHv";

} // namespace

const Marker kTracksMarker("<key>Tracks</key>");
const Marker kPlaylistsMarker("<key>Playlists</key>");
const Marker kLocationKey("<key>Location</key>");
const Marker kSizeKey("<key>Size</key>");
const Marker kNameKey(kNameLinePrefix);
const Marker kDictClose("</dict>");
const Marker kArrayOpen("<array>");
const Marker kArrayClose("</array>");

namespace {

std::size_t rankInLibrary(char c)
{
    return std::min(kCommonLibraryBytes.find(c), kCommonLibraryBytes.size());
}

// A marker as the search takes it: its text, and the places and values of
// the two bytes compared at every place.
struct Probe
{
    const char *text;
    std::size_t size;
    std::size_t at1;
    std::size_t at2;
    char byte1;
    char byte2;

    bool startsAt(const char *q) const { return q[at1] == byte1 && q[at2] == byte2 && std::memcmp(q, text, size) == 0; }
};

// True when `a` or `b` starts at place q and fits into the `size` bytes from
// `base`, `a` before `b`; isB tells which.
inline bool startsAt(const char *base, std::size_t size, std::size_t q, const Probe &a, const Probe &b, bool &isB)
{
    if (q + a.size <= size && a.startsAt(base + q)) {
        isB = false;
        return true;
    }
    if (q + b.size <= size && b.startsAt(base + q)) {
        isB = true;
        return true;
    }
    return false;
}

// The first place in [from, to) where `a` or `b` starts and fits into the
// `size` bytes from `base`, `a` before `b` at one place; npos when none.
inline std::size_t firstPlace(const char *base, std::size_t size, std::size_t from, std::size_t to, const Probe &a,
                              const Probe &b, bool &isB)
{
    for (std::size_t q = from; q < to; ++q) {
        if (startsAt(base, size, q, a, b, isB))
            return q;
    }
    return std::string_view::npos;
}

// The first place of one marker, by memchr on its first probe byte.
std::size_t firstByMemchr(const char *base, std::size_t size, const Probe &m)
{
    if (size < m.size)
        return std::string_view::npos;
    const char *p = base + m.at1;
    const char *const last = base + (size - m.size) + m.at1; // the probe byte's last possible place
    while (p <= last) {
        const auto *q = static_cast<const char *>(std::memchr(p, m.byte1, static_cast<std::size_t>(last - p) + 1));
        if (!q)
            break;
        if (m.startsAt(q - m.at1))
            return static_cast<std::size_t>(q - m.at1 - base);
        p = q + 1;
    }
    return std::string_view::npos;
}

// The first place of `a`, `b` or `c` by memchr, each marker only before the
// place of those found so far.
std::size_t firstOfThreeByMemchr(const char *base, std::size_t size, const Probe &a, const Probe &b, const Probe &c,
                                 int &which)
{
    std::size_t best = std::string_view::npos;
    const Probe *const probes[] = {&a, &b, &c};
    for (int i = 0; i < 3 && best != 0; ++i) {
        // A later marker counts where it starts before the best so far.
        const std::size_t reach = best == std::string_view::npos ? size : std::min(size, best - 1 + probes[i]->size);
        const std::size_t at = firstByMemchr(base, reach, *probes[i]);
        if (at != std::string_view::npos && (best == std::string_view::npos || at < best)) {
            best = at;
            which = i;
        }
    }
    return best;
}

#if defined(__x86_64__)

// The first of the places of a group, one bit each, where `a` or `b` starts.
inline std::size_t candidatesIn(std::uint32_t bits, const char *base, std::size_t size, std::size_t group,
                                const Probe &a, const Probe &b, bool &isB)
{
    while (bits != 0) {
        const std::size_t q = group + static_cast<std::size_t>(__builtin_ctz(bits));
        if (startsAt(base, size, q, a, b, isB))
            return q;
        bits &= bits - 1;
    }
    return std::string_view::npos;
}

__attribute__((target("avx2"))) std::size_t firstOfAvx2(const char *base, std::size_t size, const Probe &a,
                                                        const Probe &b, bool &isB)
{
    constexpr std::size_t kPlaces = 32;
    const std::size_t reach = std::max({a.at1, a.at2, b.at1, b.at2});
    const __m256i a1 = _mm256_set1_epi8(a.byte1);
    const __m256i a2 = _mm256_set1_epi8(a.byte2);
    const __m256i b1 = _mm256_set1_epi8(b.byte1);
    const __m256i b2 = _mm256_set1_epi8(b.byte2);
    const auto matches = [&](const char *group) __attribute__((always_inline, target("avx2")))
    {
#define MELODROP_LANES(offset) _mm256_loadu_si256(reinterpret_cast<const __m256i *>(group + (offset)))
        const __m256i hitsA = _mm256_and_si256(_mm256_cmpeq_epi8(MELODROP_LANES(a.at1), a1),
                                               _mm256_cmpeq_epi8(MELODROP_LANES(a.at2), a2));
        const __m256i hitsB = _mm256_and_si256(_mm256_cmpeq_epi8(MELODROP_LANES(b.at1), b1),
                                               _mm256_cmpeq_epi8(MELODROP_LANES(b.at2), b2));
#undef MELODROP_LANES
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(hitsA, hitsB)));
    };
    std::size_t p = 0; // every place before p is ruled out
    if (size >= reach + kPlaces) {
        for (; p + reach + kPlaces <= size; p += kPlaces) {
            const std::uint32_t bits = matches(base + p);
            if (bits != 0) {
                const std::size_t q = candidatesIn(bits, base, size, p, a, b, isB);
                if (q != std::string_view::npos)
                    return q;
            }
        }
        // The group that ends where the last groups would read beyond the end,
        // less the places already ruled out.
        const std::size_t last = size - reach - kPlaces;
        if (p < last + kPlaces) {
            const std::uint32_t bits = matches(base + last) & (~std::uint32_t(0) << (p - last));
            const std::size_t q = candidatesIn(bits, base, size, last, a, b, isB);
            if (q != std::string_view::npos)
                return q;
            p = last + kPlaces;
        }
    }
    return firstPlace(base, size, p, size, a, b, isB);
}

// As firstOfAvx2 for three markers: the first place where `a`, `b` or `c`
// starts, the earlier of them in that order at one place; `which` tells which.
__attribute__((target("avx2"))) std::size_t firstOfThreeAvx2(const char *base, std::size_t size, const Probe &a,
                                                             const Probe &b, const Probe &c, int &which)
{
    constexpr std::size_t kPlaces = 32;
    const std::size_t reach = std::max({a.at1, a.at2, b.at1, b.at2, c.at1, c.at2});
    const __m256i a1 = _mm256_set1_epi8(a.byte1);
    const __m256i a2 = _mm256_set1_epi8(a.byte2);
    const __m256i b1 = _mm256_set1_epi8(b.byte1);
    const __m256i b2 = _mm256_set1_epi8(b.byte2);
    const __m256i c1 = _mm256_set1_epi8(c.byte1);
    const __m256i c2 = _mm256_set1_epi8(c.byte2);
    const auto matches = [&](const char *group) __attribute__((always_inline, target("avx2")))
    {
#define MELODROP_LANES(offset) _mm256_loadu_si256(reinterpret_cast<const __m256i *>(group + (offset)))
        const __m256i hitsA = _mm256_and_si256(_mm256_cmpeq_epi8(MELODROP_LANES(a.at1), a1),
                                               _mm256_cmpeq_epi8(MELODROP_LANES(a.at2), a2));
        const __m256i hitsB = _mm256_and_si256(_mm256_cmpeq_epi8(MELODROP_LANES(b.at1), b1),
                                               _mm256_cmpeq_epi8(MELODROP_LANES(b.at2), b2));
        const __m256i hitsC = _mm256_and_si256(_mm256_cmpeq_epi8(MELODROP_LANES(c.at1), c1),
                                               _mm256_cmpeq_epi8(MELODROP_LANES(c.at2), c2));
#undef MELODROP_LANES
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(hitsA, hitsB), hitsC)));
    };
    const auto firstIn = [&](std::uint32_t bits, std::size_t group) {
        while (bits != 0) {
            const std::size_t q = group + static_cast<std::size_t>(__builtin_ctz(bits));
            const Probe *const probes[] = {&a, &b, &c};
            for (int i = 0; i < 3; ++i) {
                if (q + probes[i]->size <= size && probes[i]->startsAt(base + q)) {
                    which = i;
                    return q;
                }
            }
            bits &= bits - 1;
        }
        return std::string_view::npos;
    };
    std::size_t p = 0; // every place before p is ruled out
    if (size >= reach + kPlaces) {
        for (; p + reach + kPlaces <= size; p += kPlaces) {
            const std::uint32_t bits = matches(base + p);
            if (bits != 0) {
                const std::size_t q = firstIn(bits, p);
                if (q != std::string_view::npos)
                    return q;
            }
        }
        const std::size_t last = size - reach - kPlaces;
        if (p < last + kPlaces) {
            const std::size_t q = firstIn(matches(base + last) & (~std::uint32_t(0) << (p - last)), last);
            if (q != std::string_view::npos)
                return q;
            p = last + kPlaces;
        }
    }
    // The last places, too few for a group (and a short line whole), by memchr.
    const std::size_t at = firstOfThreeByMemchr(base + p, size - p, a, b, c, which);
    return at == std::string_view::npos ? at : p + at;
}

#endif

std::atomic<bool> vectorSearch{true};

// The first place of `a` or `b` in the bytes. Where the processor has vectors
// of 32 bytes, the two probe bytes of both markers are compared at 32 places
// at a time, and only places with a match of both bytes of one marker are
// compared whole: one pass, without a call per line. Elsewhere memchr finds
// the places of each marker's rarest byte, `b` only before `a`.
std::size_t firstOf(const char *base, std::size_t size, const Probe &a, const Probe &b, bool &isB)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && vectorSearch.load(std::memory_order_relaxed))
        return firstOfAvx2(base, size, a, b, isB);
#endif
    const std::size_t atA = firstByMemchr(base, size, a);
    isB = false;
    if (&a == &b)
        return atA;
    // `b` counts where it starts before `a`.
    const std::size_t reachB = atA == std::string_view::npos ? size : std::min(size, atA - 1 + b.size);
    const std::size_t atB = atA == 0 ? std::string_view::npos : firstByMemchr(base, reachB, b);
    if (atB != std::string_view::npos && (atA == std::string_view::npos || atB < atA)) {
        isB = true;
        return atB;
    }
    return atA;
}

Probe probeOf(std::string_view text, std::size_t at1, std::size_t at2)
{
    return Probe{text.data(), text.size(), at1, at2, text[at1], text[at2]};
}

// The first place of `a`, `b` or `c` in the bytes, by vectors where the
// processor has them; elsewhere by memchr, each marker only before the place
// of those found so far.
std::size_t firstOfThreeProbes(const char *base, std::size_t size, const Probe &a, const Probe &b, const Probe &c,
                               int &which)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && vectorSearch.load(std::memory_order_relaxed))
        return firstOfThreeAvx2(base, size, a, b, c, which);
#endif
    return firstOfThreeByMemchr(base, size, a, b, c, which);
}

} // namespace

void useVectorSearch(bool use)
{
    vectorSearch.store(use, std::memory_order_relaxed);
}

Marker::Marker(std::string_view text) : m_text(text)
{
    std::size_t rarest = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t rank = rankInLibrary(text[i]);
        if (rank >= rarest) {
            rarest = rank;
            m_anchor = i;
        }
    }
    // The next rarest at another place; of equals the one farthest from the
    // anchor, which tells the marker from lines of a similar start.
    m_second = m_anchor;
    std::size_t secondRank = 0;
    std::size_t secondDistance = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == m_anchor)
            continue;
        const std::size_t rank = rankInLibrary(text[i]);
        const std::size_t distance = i > m_anchor ? i - m_anchor : m_anchor - i;
        if (m_second == m_anchor || rank > secondRank || (rank == secondRank && distance > secondDistance)) {
            m_second = i;
            secondRank = rank;
            secondDistance = distance;
        }
    }
    m_spansLines = text.empty() || text.find_first_of("\r\n") != std::string_view::npos;
}

std::size_t Marker::firstIn(std::string_view bytes) const
{
    if (m_text.empty() || bytes.size() < m_text.size())
        return std::string_view::npos;
    const Probe probe = probeOf(m_text, m_anchor, m_second);
    bool isSecond = false;
    return firstOf(bytes.data(), bytes.size(), probe, probe, isSecond);
}

std::size_t Marker::firstOfTwo(std::string_view bytes, const Marker &first, const Marker &second, bool &isSecond)
{
    isSecond = false;
    // An empty marker is found nowhere.
    if (first.m_text.empty()) {
        const std::size_t at = second.firstIn(bytes);
        isSecond = at != std::string_view::npos;
        return at;
    }
    if (second.m_text.empty())
        return first.firstIn(bytes);
    return firstOf(bytes.data(), bytes.size(), probeOf(first.m_text, first.m_anchor, first.m_second),
                   probeOf(second.m_text, second.m_anchor, second.m_second), isSecond);
}

std::size_t Marker::firstOfThree(std::string_view bytes, const Marker &a, const Marker &b, const Marker &c, int &which)
{
    which = -1;
    if (a.m_text.empty() || b.m_text.empty() || c.m_text.empty()) {
        // An empty marker is found nowhere: the others one by one.
        std::size_t best = std::string_view::npos;
        const Marker *const markers[] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            const std::size_t at = markers[i]->firstIn(bytes);
            if (at != std::string_view::npos && (best == std::string_view::npos || at < best)) {
                best = at;
                which = i;
            }
        }
        return best;
    }
    return firstOfThreeProbes(bytes.data(), bytes.size(), probeOf(a.m_text, a.m_anchor, a.m_second),
                              probeOf(b.m_text, b.m_anchor, b.m_second), probeOf(c.m_text, c.m_anchor, c.m_second),
                              which);
}

std::uint64_t toLibrarySize(std::string_view text)
{
    if (text.empty() || text.size() > 20)
        return 0;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return 0; // more than any file holds
        value = value * 10 + digit;
    }
    return value;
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
        // The line in hand, in one search for both: the marker later on the
        // stop's line counts.
        if (stop) {
            bool isStop = false;
            const std::size_t at = Marker::firstOfTwo(m_line, marker, *stop, isStop);
            if (at != std::string_view::npos)
                return !isStop || holds(m_line.substr(at), marker);
        } else if (holds(m_line, marker)) {
            return true;
        }
        while (byBlock) {
            const std::string_view lines = m_file.pendingLines();
            if (lines.empty())
                break; // the next line comes through readLine
            bool atStop = false;
            const std::size_t at = stop ? Marker::firstOfTwo(lines, marker, *stop, atStop) : marker.firstIn(lines);
            if (at == std::string_view::npos) {
                m_file.skipPending(lines.size());
                continue;
            }
            if (atStop) {
                // The marker later on the stop's own line counts: the line
                // holds the marker.
                const std::size_t lineEnd = lines.find('\n', at);
                if (marker.firstIn(lines.substr(at, lineEnd - at)) != std::string_view::npos)
                    atStop = false;
            }
            const std::size_t lineEnd = lines.rfind('\n', at);
            m_file.skipPending(lineEnd == std::string_view::npos ? 0 : lineEnd + 1);
            // The line found holds the marker, or the stop and not the marker.
            next();
            return !atStop;
        }
        if (!next())
            return false;
    }
}

int LibraryReader::seekFirst(const Marker &a, const Marker &b, const Marker &c)
{
    const Marker *const markers[] = {&a, &b, &c};
    // Of the markers of a line, the first in the order given; `found` is one
    // the line holds, none of those before it in the order has to be before it
    // in the line.
    const auto firstHeld = [&](std::string_view line, int found) {
        for (int i = 0; i < found; ++i) {
            if (holds(line, *markers[i]))
                return i;
        }
        return found;
    };
    const bool byBlock = !a.spansLines() && !b.spansLines() && !c.spansLines();
    for (;;) {
        // The line in hand, in one search for the three.
        int which = -1;
        if (Marker::firstOfThree(m_line, a, b, c, which) != std::string_view::npos)
            return firstHeld(m_line, which);
        while (byBlock) {
            const std::string_view lines = m_file.pendingLines();
            if (lines.empty())
                break; // the next line comes through readLine
            const std::size_t at = Marker::firstOfThree(lines, a, b, c, which);
            if (at == std::string_view::npos) {
                m_file.skipPending(lines.size());
                continue;
            }
            const std::size_t lineStart = lines.rfind('\n', at);
            m_file.skipPending(lineStart == std::string_view::npos ? 0 : lineStart + 1);
            // The line found holds the marker found; one before it in the
            // order given may stand later in the line.
            next();
            return firstHeld(m_line, which);
        }
        if (!next())
            return -1;
    }
}

} // namespace engine
