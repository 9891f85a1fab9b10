#pragma once
// The location texts of a library's tracks, by track id.
#include "platform/largepages.h"

#include <cstddef>
#include <string_view>
#include <vector>

// The fuzzing build takes small chunks, so that small inputs fill several.
#ifndef MELODROP_STORE_CHUNK_BYTES
#define MELODROP_STORE_CHUNK_BYTES (std::size_t(2) << 20)
#endif

namespace engine {

// Memory handed out in chunks of a large page on a large-page boundary that are
// never moved or copied, so that the system may back each with one large page:
// every fresh page costs a fault, and the texts of a big library fill
// thousands of small ones.
class ChunkStore
{
public:
    static constexpr std::size_t kChunk = MELODROP_STORE_CHUNK_BYTES;
    static_assert((kChunk & (kChunk - 1)) == 0 && kChunk >= 4096, "a power of two, at least a page");

    // A new chunk of at least `size` bytes, a whole number of chunks. Returns
    // its start; `available` receives its size.
    char *fresh(std::size_t size, std::size_t &available);

private:
    std::vector<LargePageBlock> m_chunks;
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

    void store(int id, std::string_view location);

    // To be called after the last store and before the first find.
    void finish();

    // The location stored for the id; empty when there is none.
    std::string_view find(int id) const;

private:
    struct Slot
    {
        int id;
        const char *record;
    };
    static constexpr std::size_t kSlotsPerChunk = ChunkStore::kChunk / sizeof(Slot);

    const Slot &slot(std::size_t index) const { return m_slotChunks[index / kSlotsPerChunk][index % kSlotsPerChunk]; }
    const char *appendText(std::string_view text);
    static std::string_view view(const char *record);

    ChunkStore m_store;
    char *m_free = nullptr;
    std::size_t m_left = 0;
    std::vector<Slot *> m_slotChunks;
    std::size_t m_count = 0;
    int m_lastId = 0;
    bool m_ascending = true;
    std::vector<Slot> m_sorted; // the pairs by id, when they were not stored so
};

} // namespace engine
