/*
 * Fills printf patterns into strings; the overloads fix the argument types and share one template
 * that formats twice, first to measure, then to write.
 */
#include "texts.h"

#include <cstdio>
#include <vector>

namespace texts {

namespace {

template <typename... Args> std::string formatWith(const char *pattern, Args... args)
{
    int size = std::snprintf(nullptr, 0, pattern, args...);
    // One extra byte holds the terminating null: IoOther with 5 gives "E/A-Fehler 5", size 12,
    // buffer 13.
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    std::snprintf(buffer.data(), buffer.size(), pattern, args...);
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}

} // namespace

std::string format(const char *pattern, const std::string &s)
{
    // The inserted text may hold '%' itself; it is passed as an argument, never as the pattern.
    return formatWith(pattern, s.c_str());
}

std::string format(const char *pattern, int d)
{
    return formatWith(pattern, d);
}

std::string format(const char *pattern, int d1, int d2)
{
    return formatWith(pattern, d1, d2);
}

std::string format(const char *pattern, int d1, int d2, int d3)
{
    return formatWith(pattern, d1, d2, d3);
}

std::string format(const char *pattern, const std::string &s1, const std::string &s2)
{
    return formatWith(pattern, s1.c_str(), s2.c_str());
}

// The pattern must take the number before the text, as ReasonCount does; swapped, %s would read
// the int as a pointer.
std::string format(const char *pattern, int d, const std::string &s)
{
    return formatWith(pattern, d, s.c_str());
}

} // namespace texts
