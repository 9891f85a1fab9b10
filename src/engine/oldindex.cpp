#include "engine/oldindex.h"

#include "winapi/files.h"
#include "winapi/textfile.h"

namespace engine {

void OldIndex::read(const std::string &path)
{
    if (!fileExists(path))
        return;
    m_exists = true;
    TextFile file;
    file.openRead(path);
    m_fileBytes = file.fileBytes();
    while (!file.eof())
        m_lines.emplace_back(file.readLine());
    file.close();
    // The index is a file on the player anyone can edit: only a plain name
    // inside the music folder counts. The names are numbered where they stand
    // in m_lines, which stands still from here on.
    NameIndex seen(m_lines.size());
    for (const std::string &line : m_lines) {
        if (isPlainFileName(line) && seen.add(line).second)
            m_plainNames.push_back(&line);
    }
    m_plain = std::move(seen);
    m_kept.assign(m_plainNames.size(), false);
}

std::uint32_t OldIndex::lineOf(const std::string &name)
{
    if (const std::uint32_t line = m_plain.find(name); line != NameIndex::kNone)
        return line;
    if (m_plainNames.empty())
        return NameIndex::kNone;
    if (!m_folded) {
        m_folded.emplace();
        for (std::uint32_t k = 0; k < m_plainNames.size(); ++k)
            m_folded->emplace(foldCase(*m_plainNames[k]), k);
    }
    const auto [first, last] = m_folded->equal_range(foldCase(name));
    if (first == last)
        return NameIndex::kNone;
    const auto id = fileIdentity(m_plan.folder + name);
    for (auto it = first; it != last; ++it) {
        const std::string &line = *m_plainNames[it->second];
        const auto lineId = fileIdentity(m_plan.folder + line);
        if (!lineId)
            continue;
        if (id && *lineId == *id)
            return it->second;
        // FAT through FUSE gives each spelling a number of its own: two
        // files stand there only when the folder spells both names.
        if (!m_spellings.spells(name) || !m_spellings.spells(line))
            return it->second;
    }
    return NameIndex::kNone;
}

} // namespace engine
