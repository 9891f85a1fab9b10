/*
 * Stores location texts with their file sizes and finds them again by id. store() has makeSlot()
 * write a record into the text chunk that room() provides, then appends the pair pointing at it to
 * the pair chunks. finish() then prepares the search: a fence array when the ids came strictly
 * rising, otherwise a stably sorted copy of the pairs. find() searches whichever was prepared, so
 * it needs finish() after the last store(), and view() turns the pair back into text and size.
 * Records and pairs point straight into chunks owned by m_store, which works because chunks never
 * move.
 */
#include "engine/tracktable.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace engine {

namespace {

constexpr std::size_t kPage = 4096;

// A size is written seven bits a byte, low bits first, the top bit of each
// byte but the last set.
std::size_t sizeBytes(std::uint64_t size)
{
    std::size_t bytes = 1;
    while (size >= 0x80) {
        size >>= 7;
        ++bytes;
    }
    return bytes;
}

// Writes 300 as 0xAC 0x02: the low seven bits 0x2C with the top bit set, then 300 >> 7 = 2. It
// must write exactly as many bytes as sizeBytes() counts, since makeSlot() reserves the room by
// that count.
char *putSize(char *at, std::uint64_t size)
{
    while (size >= 0x80) {
        *at++ = static_cast<char>((size & 0x7F) | 0x80);
        size >>= 7;
    }
    *at++ = static_cast<char>(size);
    return at;
}

// Stops only at a byte without the top bit, so `at` must point to a size written by putSize(). The
// returned pointer is where the text or its shared head begins.
const char *takeSize(const char *at, std::uint64_t &size)
{
    size = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        size |= std::uint64_t(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return at;
    }
}

} // namespace

char *ChunkStore::fresh(std::size_t size, std::size_t &available)
{
    const bool large = size >= kLargePageBytes;
    const std::size_t unit = large ? kLargePageBytes : kPage;
    // Rounds up to whole units: 5000 bytes become two small pages, 8192. The caller gets the
    // surplus through `available`.
    const std::size_t bytes = (std::max(size, unit) + unit - 1) / unit * unit;
    m_chunks.push_back(allocateLargePages(bytes, unit));
    m_bytes += bytes;
    available = bytes;
    return m_chunks.back().get();
}

TrackTable::TrackTable(std::uint64_t libraryBytes)
{
    if (libraryBytes >= kLargeLibraryBytes) {
        m_nextTextChunk = kLargePageBytes;
        // The shift stands for a power of two of pairs, so slot() can find a chunk by bit
        // operations instead of a search.
        m_firstSlotsShift = static_cast<std::size_t>(std::countr_zero(kLargePageBytes / sizeof(Slot)));
    }
}

const TrackTable::Slot &TrackTable::slot(std::size_t index) const
{
    // Chunks 0 .. k-1 hold firstSlots * (2^k - 1) pairs.
    const std::size_t k = static_cast<std::size_t>(std::bit_width((index >> m_firstSlotsShift) + 1)) - 1;
    // With a shift of 12, index 5000 gives (5000 >> 12) + 1 = 2, so k = 1, and its place in that
    // chunk is 5000 - 4096 = 904.
    return m_slotChunks[k][index - (((std::size_t(1) << k) - 1) << m_firstSlotsShift)];
}

void TrackTable::store(int id, std::string_view location, std::uint64_t size)
{
    const Slot stored = makeSlot(id, location, size);
    // An id equal to the last one also ends the ascending case: the fence search expects each id
    // once, while the sorted copy can tell which duplicate came last.
    if (m_count != 0 && id <= m_lastId)
        m_ascending = false;
    m_lastId = id;
    if (m_count == m_slotCapacity) {
        const std::size_t slots = std::size_t(1) << (m_firstSlotsShift + m_slotChunks.size());
        std::size_t available = 0;
        m_slotChunks.push_back(reinterpret_cast<Slot *>(m_store.fresh(slots * sizeof(Slot), available)));
        m_slotCapacity += slots;
        // In small pages none of the new chunk is present yet, so the ready mark starts at m_count
        // and the step below runs at once.
        m_slotsReady = ChunkStore::inLargePages(available) ? m_slotCapacity : m_count;
    }
    const std::size_t k = m_slotChunks.size() - 1;
    Slot *at = &m_slotChunks[k][m_count - (((std::size_t(1) << k) - 1) << m_firstSlotsShift)];
    if (m_count == m_slotsReady) {
        // Capped at the pairs left in the chunk, so that populating never runs past its end.
        const std::size_t step = std::min(ChunkStore::kPopulateStep / sizeof(Slot), m_slotCapacity - m_count);
        populatePages(reinterpret_cast<char *>(at), step * sizeof(Slot));
        m_slotsReady += step;
    }
    *at = stored;
    ++m_count;
}

void TrackTable::finish()
{
    if (m_ascending) {
        m_fences.clear();
        m_fences.reserve(m_count / kFence + 1);
        for (std::size_t i = 0; i < m_count; i += kFence)
            m_fences.push_back(slot(i).id);
        return;
    }
    m_sorted.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i)
        m_sorted.push_back(slot(i));
    // Stable: of the pairs of one id, the one stored last stays last.
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const Slot &a, const Slot &b) { return a.id < b.id; });
}

std::string_view TrackTable::find(int id, std::uint64_t *size) const
{
    if (size)
        *size = 0;
    if (!m_ascending) {
        // The pair just before the first greater id is the last of its equals, hence the one
        // stored last: of 5, 7, 7 a search for 7 lands on the second 7.
        const auto after = std::upper_bound(m_sorted.begin(), m_sorted.end(), id,
                                            [](int wanted, const Slot &s) { return wanted < s.id; });
        if (after == m_sorted.begin() || (after - 1)->id != id)
            return {};
        return view(*(after - 1), size);
    }
    // The stretch whose first id is the last one not above the id; a stretch
    // lies in one chunk.
    const auto fence = std::upper_bound(m_fences.begin(), m_fences.end(), id);
    if (fence == m_fences.begin())
        return {};
    const std::size_t first = static_cast<std::size_t>(fence - m_fences.begin() - 1) * kFence;
    const Slot *const stretch = &slot(first);
    // The last stretch may be short: of 70 pairs the one starting at 64 has 6.
    const Slot *const end = stretch + std::min(kFence, m_count - first);
    const Slot *const found = std::lower_bound(stretch, end, id,
                                               [](const Slot &s, int wanted) { return s.id < wanted; });
    if (found == end || found->id != id)
        return {};
    return view(*found, size);
}

// Room for `needed` bytes in the text chunk, its pages made present.
char *TrackTable::room(std::size_t needed)
{
    if (m_left < needed) {
        // The rest of the old chunk is given up, since a record must lie in one piece. A record
        // larger than the planned chunk gets one of its own size, rounded up.
        m_free = m_store.fresh(std::max(needed, m_nextTextChunk), m_left);
        m_nextTextChunk = m_left * 2;
        m_textReady = ChunkStore::inLargePages(m_left) ? m_free + m_left : m_free;
    }
    char *record = m_free;
    if (record + needed > m_textReady) {
        // Whole steps cover what is lacking, up to the chunk's end: 20000 bytes short populate
        // 32768. This has to come before m_free and m_left move, as their sum marks that end.
        const std::size_t want = static_cast<std::size_t>(record + needed - m_textReady);
        const std::size_t step = std::min((want + ChunkStore::kPopulateStep - 1) / ChunkStore::kPopulateStep
                                              * ChunkStore::kPopulateStep,
                                          static_cast<std::size_t>(m_free + m_left - m_textReady));
        populatePages(m_textReady, step);
        m_textReady += step;
    }
    m_free += needed;
    m_left -= needed;
    return record;
}

TrackTable::Slot TrackTable::makeSlot(int id, std::string_view text, std::uint64_t size)
{
    const std::size_t length = text.size();
    const std::size_t head = sizeBytes(size);
    // A text in the folder of the last one stored whole, sharing more than the
    // head costs, keeps only its rest.
    if (m_wholeFolder > kSharedHeadBytes && length > m_wholeFolder
        && std::memcmp(text.data(), m_whole.data(), m_wholeFolder) == 0) {
        // The folder is known to match, so the comparison goes on into the file name. After
        // "file/Artist/Album/01 One.mp3", the text "file/Artist/Album/02 Two.mp3" shares 18 bytes
        // of folder and the "0", leaving a rest of 9.
        std::size_t shared = m_wholeFolder;
        const std::size_t most = std::min(length, m_whole.size());
        while (shared < most && text[shared] == m_whole[shared])
            ++shared;
        const std::size_t rest = length - shared;
        if (rest < kShared) {
            char *const record = room(head + kSharedHeadBytes + rest);
            char *const at = putSize(record, size);
            const char *whole = m_whole.data();
            const auto sharedBytes = static_cast<std::uint32_t>(shared);
            // Copied bytewise because the size in front has a varying length, so the pointer may
            // be unaligned; view() reads it the same way.
            std::memcpy(at, &whole, sizeof whole);
            std::memcpy(at + sizeof whole, &sharedBytes, sizeof sharedBytes);
            if (rest != 0)
                std::memcpy(at + kSharedHeadBytes, text.data() + shared, rest);
            // m_whole stays as it is, so a shared head refers to a text stored whole and view()
            // never has to follow a chain.
            return Slot{id, static_cast<std::uint32_t>(rest) | kShared, record};
        }
    }
    // The top bit of the pair's length marks a text kept in part, so a whole text that long needs
    // its length in the record.
    const bool isLong = length >= kShared;
    const std::size_t prefix = isLong ? sizeof length : 0;
    char *const record = room(head + prefix + length);
    char *const at = putSize(record, size);
    if (isLong)
        std::memcpy(at, &length, sizeof length);
    if (length != 0)
        std::memcpy(at + prefix, text.data(), length);
    // A text without a folder (an empty one, of a track without a Location)
    // leaves the reference as it was.
    const std::string_view whole(at + prefix, length);
    const std::size_t slash = whole.rfind('/');
    if (slash != std::string_view::npos) {
        // This views the copy in the chunk, not the caller's text, which need not outlive the
        // call; later shared heads keep this pointer.
        m_whole = whole;
        m_wholeFolder = slash + 1;
    }
    return Slot{id, isLong ? kLongText : static_cast<std::uint32_t>(length), record};
}

std::string_view TrackTable::view(const Slot &slot, std::uint64_t *size) const
{
    std::uint64_t stored = 0;
    const char *const text = takeSize(slot.text, stored);
    if (size)
        *size = stored;
    // Tested before kShared, because kLongText has that bit set too.
    if (slot.length == kLongText) {
        std::size_t length = 0;
        std::memcpy(&length, text, sizeof length);
        return {text + sizeof length, length};
    }
    if ((slot.length & kShared) == 0)
        return {text, slot.length};
    SharedHead head{};
    std::memcpy(&head.whole, text, sizeof head.whole);
    std::memcpy(&head.shared, text + sizeof head.whole, sizeof head.shared);
    // Only texts kept in part use the buffer; the others are returned as views into their chunk.
    // The write happens inside a const find, so finds from several threads would share it.
    m_found.assign(head.whole, head.shared);
    m_found.append(text + kSharedHeadBytes, slot.length & ~kShared);
    return m_found;
}

} // namespace engine
