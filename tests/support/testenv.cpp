/*
 * Moves file contents and names between the tests and the disk without altering them, and prints a
 * folder tree as text that one string comparison can check. Contents pass in binary mode and names
 * as UTF-8. Reading and writing throw on failure, so a broken setup cannot pass for an empty file.
 */
#include "testenv.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string utf8Of(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path pathOfUtf8(std::string_view utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

void TempWorld::writeFile(const fs::path &path, std::string_view bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open shows here too, since it leaves the stream in a failed state.
    if (!out)
        throw std::runtime_error("cannot write " + utf8Of(path));
}

std::string TempWorld::readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + utf8Of(path));
    std::ostringstream s;
    // An empty file sets the fail bit of s, not of in, and still yields an empty string.
    s << in.rdbuf();
    return s.str();
}

void TempWorld::setModified(const fs::path &path, int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out whether summer time applies on that date; 0 would shift summer times by
    // an hour.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)));
}

std::string TempWorld::snapshot(const fs::path &dir)
{
    // Directory order is unspecified, so the map sorts by the whole relative path: "a", "a.txt",
    // "a/b".
    std::map<std::string, std::string> lines;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        // UTF-8 and '/' on every system, as the tests spell names.
        const std::u8string relative = fs::relative(it->path(), dir).generic_u8string();
        std::string rel(relative.begin(), relative.end());
        // A linked folder counts as a folder here, but the iterator does not descend into it: it
        // gives one line without its contents.
        if (it->is_directory()) {
            lines[rel] = "d " + rel + "/";
            continue;
        }
        // A file another holds exclusively (a run's lock file on Windows)
        // shows as held.
        std::ifstream probe(it->path(), std::ios::binary);
        if (!probe) {
            lines[rel] = "f " + rel + " held";
            continue;
        }
        probe.close();
        std::string content = readFile(it->path());
        std::string shown;
        if (content.size() <= 200) {
            for (char c : content) {
                if (c == '\r')
                    shown += "\\r";
                else if (c == '\n')
                    shown += "\\n";
                else
                    shown += c;
            }
        } else {
            shown = "...";
        }
        // The size counts the raw bytes: a file b holding x, CR, LF gives "f b 3 x\r\n", with the
        // escapes spelled out. Above 200 bytes only the size tells contents apart.
        lines[rel] = "f " + rel + " " + std::to_string(content.size()) + " " + shown;
    }
    std::string out;
    for (auto &[name, line] : lines)
        out += line + "\n";
    return out;
}

fs::path testData(std::string_view name)
{
    return fs::path(MELODROP_TEST_DATA) / name;
}
