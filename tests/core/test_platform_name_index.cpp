// The index of names by text: numbers in the order names come, every name
// found again across growth, and no false match between names that differ.
#include "common/nameindex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Numbers start at 0 and go up with each new name. In Repeated the third add returns 0 again with
// isNew false.
TEST(NameIndexTest, NumbersNamesInTheOrderTheyCome)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> added;
        std::vector<std::uint32_t> numbers; // what each add returns
        std::vector<bool> isNew;
    };
    // Names are compared as whole byte strings, so case, length and bytes after a NUL count. The
    // EmbeddedNul names pass their length 3 explicitly, because a std::string made from the plain
    // literal would end at the NUL and make both of them "a".
    const std::vector<Case> cases = {
        {"Distinct", {"a.mp3", "b.mp3", "c.mp3"}, {0, 1, 2}, {true, true, true}},
        {"Repeated", {"a.mp3", "b.mp3", "a.mp3", "b.mp3"}, {0, 1, 0, 1}, {true, true, false, false}},
        {"CaseDiffers", {"Song.mp3", "song.mp3", "SONG.MP3"}, {0, 1, 2}, {true, true, true}},
        {"EmptyName", {"", "x", ""}, {0, 1, 0}, {true, true, false}},
        {"PrefixOfAnother", {"ab", "abc", "a"}, {0, 1, 2}, {true, true, true}},
        {"BytesAbove127", {"Caf\xe9.mp3", "Cafe.mp3", "Caf\xe9.mp3"}, {0, 1, 0}, {true, true, false}},
        {"EmbeddedNul", {std::string("a\0b", 3), std::string("a\0c", 3), "a"}, {0, 1, 2}, {true, true, true}},
    };
    for (const Case &c : cases) {
        NameIndex index;
        for (std::size_t i = 0; i < c.added.size(); ++i) {
            const auto [number, isNew] = index.add(c.added[i]);
            EXPECT_EQ(number, c.numbers[i]) << c.name << " add " << i;
            EXPECT_EQ(isNew, c.isNew[i]) << c.name << " add " << i;
        }
        // Looked up only after all adds are done, so a later name must not have changed the number
        // of an earlier one.
        for (std::size_t i = 0; i < c.added.size(); ++i)
            EXPECT_EQ(index.find(c.added[i]), c.numbers[i]) << c.name << " find " << i;
        EXPECT_EQ(index.find("not there"), NameIndex::kNone) << c.name;
    }
}

TEST(NameIndexTest, EveryNameFoundAfterGrowing)
{
    // Far more names than announced: the table grows many times.
    std::vector<std::string> names;
    for (int i = 0; i < 50000; ++i)
        names.push_back("Titel " + std::to_string(i) + ".mp3");
    NameIndex index(3);
    // Asserts rather than expectations, so a broken table stops at the first wrong name instead of
    // reporting up to 50000.
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(index.add(names[i]).first, i);
    EXPECT_EQ(index.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(index.find(names[i]), i) << names[i];
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_FALSE(index.add(names[i]).second) << names[i];
    // Near misses: the number after the last stored name, Titel 49999.mp3, and a stored name
    // without its final character.
    EXPECT_EQ(index.find("Titel 50000.mp3"), NameIndex::kNone);
    EXPECT_EQ(index.find("Titel 1.mp"), NameIndex::kNone);
}

} // namespace
