/*
 * Numbers distinct names from 0 in the order they are first added, and finds them through a hash
 * table with linear probing. A slot holds the upper half of the hash and, below it, the number
 * plus one, so 0 marks an empty slot.
 */
#include "common/nameindex.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace {

std::uint64_t hashOf(std::string_view name)
{
    return std::hash<std::string_view>{}(name);
}

constexpr std::uint64_t tagOf(std::uint64_t hash)
{
    return hash & 0xFFFFFFFF00000000ull;
}

} // namespace

// The slot count is a power of two, so the mask can replace a modulo: 100 expected names give 256
// slots.
NameIndex::NameIndex(std::size_t expected)
{
    // At most half full: a miss ends after a slot or two.
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(16, expected * 2));
    m_slots.assign(slots, 0);
    m_mask = slots - 1;
    m_names.reserve(expected);
}

// Compares no names, so the caller must know that this one is not in the table yet.
void NameIndex::place(std::uint64_t hash, std::uint32_t number)
{
    std::size_t at = static_cast<std::size_t>(hash) & m_mask;
    while (m_slots[at] != 0)
        at = (at + 1) & m_mask;
    m_slots[at] = tagOf(hash) | (std::uint64_t(number) + 1);
}

void NameIndex::grow()
{
    std::vector<std::uint64_t> old;
    old.swap(m_slots);
    m_slots.assign(old.size() * 2, 0);
    m_mask = m_slots.size() - 1;
    // Slots keep only the upper hash half, while positions come from the lower bits, so each hash
    // is computed again.
    for (std::uint32_t number = 0; number < m_names.size(); ++number)
        place(hashOf(m_names[number]), number);
}

std::pair<std::uint32_t, bool> NameIndex::add(std::string_view name)
{
    const std::uint64_t hash = hashOf(name);
    std::size_t at = static_cast<std::size_t>(hash) & m_mask;
    for (; m_slots[at] != 0; at = (at + 1) & m_mask) {
        const std::uint64_t slot = m_slots[at];
        const auto number = static_cast<std::uint32_t>(slot) - 1;
        // Equal tags can belong to different names, so the text decides.
        if (tagOf(slot) == tagOf(hash) && m_names[number] == name)
            return {number, false};
    }
    const auto number = static_cast<std::uint32_t>(m_names.size());
    m_names.push_back(name);
    // Growing makes `at` stale. With 16 slots, the ninth name triggers it.
    if (m_names.size() * 2 > m_slots.size())
        grow(); // places every name, the new one too
    else
        m_slots[at] = tagOf(hash) | (std::uint64_t(number) + 1);
    return {number, true};
}

std::uint32_t NameIndex::find(std::string_view name) const
{
    const std::uint64_t hash = hashOf(name);
    // An empty slot ends the probe and proves the name absent, because add would have used it.
    for (std::size_t at = static_cast<std::size_t>(hash) & m_mask; m_slots[at] != 0; at = (at + 1) & m_mask) {
        const std::uint64_t slot = m_slots[at];
        const auto number = static_cast<std::uint32_t>(slot) - 1;
        if (tagOf(slot) == tagOf(hash) && m_names[number] == name)
            return number;
    }
    return kNone;
}
