#pragma once
// Names found by their text, for the tens of thousands of names of a large
// playlist or music folder.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// Numbers the names it is given in the order they come (0, 1, 2, ...) and
// finds a name's number. It keeps views, not copies: the texts must stand
// still while it is used. Open addressing in one array of 8-byte slots (a
// part of the name's hash and its number): a look-up reads one slot, mostly
// in the same cache line as its neighbours, and compares only names whose
// hash part matches. A table of linked nodes costs a cache miss per node on
// a large folder, where its nodes no longer fit in the cache.
class NameIndex
{
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    explicit NameIndex(std::size_t expected = 0);

    // The name's number, and whether it is new (then it got the next number).
    std::pair<std::uint32_t, bool> add(std::string_view name);
    // The name's number, or kNone.
    std::uint32_t find(std::string_view name) const;

    std::size_t size() const { return m_names.size(); }
    // The name of a number below size().
    std::string_view name(std::uint32_t number) const { return m_names[number]; }

private:
    void grow();
    void place(std::uint64_t hash, std::uint32_t number);

    std::vector<std::string_view> m_names;
    // 0: empty; else the hash's upper half above the number plus one.
    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
};
