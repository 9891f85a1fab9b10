#pragma once
// The old player index as a plan sees it: the plain names it lists, which
// are the tool's files, and which of them a title or the playlist file keeps.
#include "engine/updateplan.h"

#include "common/nameindex.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class OldIndex
{
public:
    // The lines are read into the plan's oldIndex.
    explicit OldIndex(UpdatePlan &plan) : m_plan(plan), m_lines(plan.oldIndex), m_spellings(plan) { }
    void read(const std::string &path);

    const std::vector<std::string> &lines() const { return m_lines; }
    std::uint64_t fileBytes() const { return m_fileBytes; }
    bool exists() const { return m_exists; }

    // The line of the index that lists the file at `name`: the name itself,
    // or on a file system that ignores letter case another spelling of it
    // that names the same file. kNone: the file is not the tool's.
    std::uint32_t lineOf(const std::string &name);
    void keep(std::uint32_t line) { m_kept[line] = true; }
    // Keeps the line that lists `name` as it is spelled, if any.
    void keepName(const std::string &name)
    {
        if (const std::uint32_t line = m_plain.find(name); line != NameIndex::kNone)
            m_kept[line] = true;
    }
    bool kept(std::uint32_t line) const { return m_kept[line]; }
    std::size_t plainCount() const { return m_plain.size(); }
    const std::string &plain(std::uint32_t line) const { return *m_plainNames[line]; }

private:
    const UpdatePlan &m_plan;
    std::vector<std::string> &m_lines;             // every line, as read
    std::vector<const std::string *> m_plainNames; // the plain names, each once, in index order
    NameIndex m_plain;                             // numbers them as m_plainNames does
    std::vector<bool> m_kept;
    std::optional<std::unordered_multimap<std::string, std::uint32_t>> m_folded;
    FolderSpellings m_spellings;
    std::uint64_t m_fileBytes = 0;
    bool m_exists = false;
};

} // namespace engine
