#include "engine/tracktable.h"

#include <algorithm>
#include <cstring>

namespace engine {

char *ChunkStore::fresh(std::size_t size, std::size_t &available)
{
    const std::size_t bytes = (std::max(size, kChunk) + kChunk - 1) / kChunk * kChunk;
    m_chunks.push_back(allocateLargePages(bytes, kChunk));
    available = bytes;
    return m_chunks.back().get();
}

void TrackTable::store(int id, std::string_view location)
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

void TrackTable::finish()
{
    if (m_ascending)
        return;
    m_sorted.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i)
        m_sorted.push_back(slot(i));
    // Stable: of the pairs of one id, the one stored last stays last.
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const Slot &a, const Slot &b) { return a.id < b.id; });
}

std::string_view TrackTable::find(int id) const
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

const char *TrackTable::appendText(std::string_view text)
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

std::string_view TrackTable::view(const char *record)
{
    std::size_t length = 0;
    std::memcpy(&length, record, sizeof length);
    return {record + sizeof length, length};
}

} // namespace engine
