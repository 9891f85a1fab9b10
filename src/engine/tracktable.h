#pragma once
// The location texts of a library's tracks and the sizes of their files, by
// track id.
#include "winapi/largepages.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fuzzing build takes small chunks, so that small inputs fill several.
#ifndef MELODROP_STORE_CHUNK_BYTES
#define MELODROP_STORE_CHUNK_BYTES (std::size_t(64) << 10)
#endif

namespace engine {

// Memory handed out in chunks that are never moved or copied. A chunk of at
// least a large page lies on a large-page boundary with the large-page advice,
// so that the system may back it with large pages: every fresh page costs a
// fault, and the texts of a big library fill thousands of small ones. Smaller
// chunks take small pages, so that a small library holds no more than it fills.
class ChunkStore
{
public:
    // The size of the first chunks; the tables double it as they grow.
    static constexpr std::size_t kFirstChunk = MELODROP_STORE_CHUNK_BYTES;
    static_assert((kFirstChunk & (kFirstChunk - 1)) == 0 && kFirstChunk >= 4096, "a power of two, at least a page");

    // A new chunk of at least `size` bytes, a whole number of pages. Returns
    // its start; `available` receives its size.
    char *fresh(std::size_t size, std::size_t &available);
    // The pages of a chunk in small pages are made present a step at a time
    // as it fills (one call instead of a fault per page); a chunk in large
    // pages needs none of it.
    static constexpr std::size_t kPopulateStep = std::size_t(16) << 10;
    static bool inLargePages(std::size_t chunkBytes) { return chunkBytes >= kLargePageBytes; }

    // The bytes of all chunks (what the system may have to back).
    std::size_t bytes() const { return m_bytes; }

private:
    std::vector<LargePageBlock> m_chunks;
    std::size_t m_bytes = 0;
};

// The location texts of all tracks by id, each with the size of its file; an
// id stored twice finds the text and size stored last. The size stands in
// front of the text in as many bytes as it needs, seven bits a byte (a few MB
// take 4), where a find reads the text anyway: the pairs keep their 16 bytes.
// Tracks come album by album, so most texts lie in the folder of the text
// before: a text in the folder of the last one stored whole keeps
// only what follows the part the two share, with a reference to that one.
// Each text is written once into chunks that never move; the
// (id, text) pairs are kept in the order stored, also in such chunks, and
// found through every 32nd id first. Libraries list their tracks by rising id; for any
// other order finish() sorts a copy of the pairs. Every new chunk is twice the
// one before, so that the memory held grows with the library: a small one
// holds little more than its texts, a large one takes few chunks.
class TrackTable
{
public:
    // A library file of at least this size starts its chunks of texts and of
    // pairs at a large page: its texts fill many of them (a track's Location
    // is a tenth of its lines or less), and each small page would cost a
    // fault of its own.
    static constexpr std::uint64_t kLargeLibraryBytes = std::uint64_t(128) << 20;

    // `libraryBytes`: the size of the library file, a hint for the first chunks.
    explicit TrackTable(std::uint64_t libraryBytes = 0);
    TrackTable(const TrackTable &) = delete;
    TrackTable &operator=(const TrackTable &) = delete;

    void store(int id, std::string_view location, std::uint64_t size = 0);

    // To be called after the last store and before the first find.
    void finish();

    // The location stored for the id; empty when there is none. Valid until
    // the next find (a text kept in part is put together for it). `size`, when
    // given, receives the size stored with it (0 when there is none).
    std::string_view find(int id, std::uint64_t *size = nullptr) const;

    // The bytes of the chunks held.
    std::size_t bytesHeld() const { return m_store.bytes(); }
    // The pairs stored.
    std::size_t count() const { return m_count; }

private:
    // A record in the text chunks starts with the size; `text` points there.
    // The length of a text lives in the pair (where it fills what would be
    // padding); a text too long for it is stored behind its full length. A
    // text kept in part (kShared set in the length) points to a SharedHead:
    // the text it shares its start with and how many bytes, followed by the
    // rest of the text, of the length less kShared.
    struct Slot
    {
        int id;
        std::uint32_t length;
        const char *text;
    };
    static constexpr std::uint32_t kLongText = 0xFFFFFFFFu;
    static constexpr std::uint32_t kShared = 0x80000000u;
    struct SharedHead
    {
        const char *whole;
        std::uint32_t shared;
    };
    static constexpr std::size_t kSharedHeadBytes = sizeof(const char *) + sizeof(std::uint32_t);
    // Pair chunk k holds m_firstSlots << k pairs (2 to the m_firstSlotsShift).
    static constexpr std::size_t kFirstSlots = ChunkStore::kFirstChunk / sizeof(Slot);
    // Every kFence-th id of the pairs stored by rising id, in one array: a
    // search goes through it first, in a few cache lines, and then through
    // the kFence pairs of one stretch.
    static constexpr std::size_t kFence = 32;
    static_assert(kFirstSlots % kFence == 0, "a stretch lies in one chunk");

    const Slot &slot(std::size_t index) const;
    Slot makeSlot(int id, std::string_view text, std::uint64_t size);
    char *room(std::size_t needed);
    std::string_view view(const Slot &slot, std::uint64_t *size) const;

    ChunkStore m_store;
    char *m_free = nullptr;
    std::size_t m_left = 0;
    char *m_textReady = nullptr;  // the pages of the text chunk are present up to here
    std::size_t m_slotsReady = 0; // pairs whose pages are present
    std::size_t m_nextTextChunk = ChunkStore::kFirstChunk;
    std::size_t m_firstSlotsShift = static_cast<std::size_t>(std::countr_zero(kFirstSlots));
    std::vector<Slot *> m_slotChunks;
    std::size_t m_count = 0;
    std::size_t m_slotCapacity = 0;
    int m_lastId = 0;
    bool m_ascending = true;
    std::vector<Slot> m_sorted;    // the pairs by id, when they were not stored so
    std::vector<int> m_fences;     // the id of every kFence-th pair, when they were
    std::string_view m_whole;      // the text stored whole last
    std::size_t m_wholeFolder = 0; // its length up to its last '/'
    mutable std::string m_found;   // a text kept in part, put together by find
};

} // namespace engine
