#pragma once
// The text of a profile file as the profile functions see it, without the
// file: its lines, the place of a section and of a key, the text after one
// write, a value, the names of a section. Works on narrow (Windows-1252) and
// 16-bit (UTF-16LE) text alike, so a file is edited in its own encoding: a
// write replaces only the changed line or inserts only the new lines, and
// every other byte stays as it was.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace profiletext {

enum class Kind {
    Blank,
    Header,
    Comment,
    Entry
};

struct Line
{
    std::size_t begin = 0; // content, without the line end
    std::size_t end = 0;
    std::size_t next = 0; // start of the next line (after the line end)
    Kind kind = Kind::Blank;
    std::size_t nameBegin = 0, nameEnd = 0;   // section name or key, trimmed
    std::size_t valueBegin = 0, valueEnd = 0; // value, trimmed (entries with '=')
    bool hasEquals = false;
};

template <typename C> bool isBlank(C c)
{
    return c == C(' ') || c == C('\t');
}

template <typename C> C foldAscii(C c)
{
    return (c >= C('A') && c <= C('Z')) ? C(c - C('A') + C('a')) : c;
}

template <typename Str> void trimRange(const Str &s, std::size_t &b, std::size_t &e)
{
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
}

template <typename Str> std::vector<Line> parseLines(const Str &s, std::size_t start)
{
    using C = typename Str::value_type;
    std::vector<Line> lines;
    std::size_t i = start;
    while (i < s.size()) {
        Line line;
        line.begin = i;
        while (i < s.size() && s[i] != C('\r') && s[i] != C('\n'))
            ++i;
        line.end = i;
        if (i < s.size()) {
            if (s[i] == C('\r') && i + 1 < s.size() && s[i + 1] == C('\n'))
                i += 2;
            else
                ++i;
        }
        line.next = i;

        std::size_t b = line.begin, e = line.end;
        trimRange(s, b, e);
        if (b == e) {
            line.kind = Kind::Blank;
        } else if (s[b] == C('[')) {
            std::size_t close = e;
            while (close > b + 1 && s[close - 1] != C(']'))
                --close;
            if (close > b + 1) {
                line.kind = Kind::Header;
                line.nameBegin = b + 1;
                line.nameEnd = close - 1;
                trimRange(s, line.nameBegin, line.nameEnd);
            } else {
                line.kind = Kind::Entry; // '[' without ']': an ordinary line
            }
        } else if (s[b] == C(';')) {
            line.kind = Kind::Comment;
        } else {
            line.kind = Kind::Entry;
        }
        if (line.kind == Kind::Entry) {
            std::size_t eq = b;
            while (eq < e && s[eq] != C('='))
                ++eq;
            line.nameBegin = b;
            line.nameEnd = eq;
            trimRange(s, line.nameBegin, line.nameEnd);
            if (eq < e) {
                line.hasEquals = true;
                line.valueBegin = eq + 1;
                line.valueEnd = e;
                trimRange(s, line.valueBegin, line.valueEnd);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

template <typename Str> bool nameEquals(const Str &s, std::size_t b, std::size_t e, const Str &name)
{
    if (e - b != name.size())
        return false;
    for (std::size_t k = 0; k < name.size(); ++k) {
        if (foldAscii(s[b + k]) != foldAscii(name[k]))
            return false;
    }
    return true;
}

template <typename Str> Str trimmed(const Str &s)
{
    std::size_t b = 0, e = s.size();
    trimRange(s, b, e);
    return s.substr(b, e - b);
}

struct Place
{
    // Index of the first header of the section, or -1.
    long header = -1;
    // Index of the first line after the section (the next header, or the line count).
    std::size_t sectionEnd = 0;
    // Index of the key's first line inside the section, or -1.
    long key = -1;
};

// Finds the first section named `section` and in it the first line of `key`.
// Only the first section of a name counts; later ones of the same name are never seen.
template <typename Str>
Place locate(const Str &s, const std::vector<Line> &lines, const Str &section, const Str *key, bool keyNeedsEquals)
{
    Place place;
    place.sectionEnd = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Kind::Header && nameEquals(s, lines[i].nameBegin, lines[i].nameEnd, section)) {
            place.header = static_cast<long>(i);
            break;
        }
    }
    if (place.header < 0)
        return place;
    for (std::size_t i = static_cast<std::size_t>(place.header) + 1; i < lines.size(); ++i) {
        if (lines[i].kind == Kind::Header) {
            place.sectionEnd = i;
            break;
        }
        if (key && place.key < 0 && lines[i].kind == Kind::Entry && (lines[i].hasEquals || !keyNeedsEquals)
            && nameEquals(s, lines[i].nameBegin, lines[i].nameEnd, *key))
            place.key = static_cast<long>(i);
    }
    return place;
}

// --- edits -------------------------------------------------------------------

// The text of the file after one write; nothing when the file stays as it is.
template <typename Str>
std::optional<Str> edit(const Str &s, std::size_t start, const Str &section, const Str *key, const Str *value)
{
    using C = typename Str::value_type;
    const Str crlf{C('\r'), C('\n')};
    std::vector<Line> lines = parseLines(s, start);
    // A write finds even a key line without '=' (it then gains one); a delete likewise.
    Place place = locate(s, lines, section, key, false);

    if (!key) {
        if (place.header < 0)
            return std::nullopt;
        std::size_t from = lines[static_cast<std::size_t>(place.header)].begin;
        std::size_t to = place.sectionEnd < lines.size() ? lines[place.sectionEnd].begin : s.size();
        Str out = s;
        out.erase(from, to - from);
        return out;
    }

    if (!value) {
        if (place.key < 0)
            return std::nullopt;
        const Line &line = lines[static_cast<std::size_t>(place.key)];
        Str out = s;
        out.erase(line.begin, line.next - line.begin);
        return out;
    }

    if (place.key >= 0) {
        const Line &line = lines[static_cast<std::size_t>(place.key)];
        Str replacement = s.substr(line.nameBegin, line.nameEnd - line.nameBegin);
        replacement += C('=');
        replacement += *value;
        if (s.compare(line.begin, line.end - line.begin, replacement) == 0)
            return std::nullopt;
        Str out = s;
        out.replace(line.begin, line.end - line.begin, replacement);
        return out;
    }

    Str entry = *key;
    entry += C('=');
    entry += *value;
    entry += crlf;

    if (place.header >= 0) {
        // After the last non-blank line of the section, so that blank lines
        // before the next header stay there.
        std::size_t last = static_cast<std::size_t>(place.header);
        for (std::size_t i = last + 1; i < place.sectionEnd; ++i) {
            if (lines[i].kind != Kind::Blank)
                last = i;
        }
        const Line &line = lines[last];
        Str out = s;
        if (line.next == line.end) // the file's last line, without a line end
            out.insert(line.next, crlf + entry);
        else
            out.insert(line.next, entry);
        return out;
    }

    Str out = s;
    if (out.size() > start && out.back() != C('\n') && out.back() != C('\r'))
        out += crlf;
    out += C('[');
    out += section;
    out += C(']');
    out += crlf;
    out += entry;
    return out;
}

template <typename Str> std::optional<Str> lookup(const Str &s, std::size_t start, const Str &section, const Str &key)
{
    std::vector<Line> lines = parseLines(s, start);
    Place place = locate(s, lines, section, &key, true);
    if (place.key < 0)
        return std::nullopt;
    const Line &line = lines[static_cast<std::size_t>(place.key)];
    std::size_t b = line.valueBegin, e = line.valueEnd;
    using C = typename Str::value_type;
    // One matching pair of enclosing quotes is removed.
    if (e - b >= 2 && (s[b] == C('"') || s[b] == C('\'')) && s[e - 1] == s[b]) {
        ++b;
        --e;
    }
    return s.substr(b, e - b);
}

template <typename Str> std::vector<Str> listNames(const Str &s, std::size_t start, const Str *section)
{
    std::vector<Line> lines = parseLines(s, start);
    std::vector<Str> names;
    if (!section) {
        for (const Line &line : lines) {
            if (line.kind == Kind::Header)
                names.push_back(s.substr(line.nameBegin, line.nameEnd - line.nameBegin));
        }
        return names;
    }
    Place place = locate<Str>(s, lines, *section, nullptr, true);
    if (place.header < 0)
        return names;
    for (std::size_t i = static_cast<std::size_t>(place.header) + 1; i < place.sectionEnd; ++i) {
        if (lines[i].kind == Kind::Entry && lines[i].hasEquals)
            names.push_back(s.substr(lines[i].nameBegin, lines[i].nameEnd - lines[i].nameBegin));
    }
    return names;
}

} // namespace profiletext
