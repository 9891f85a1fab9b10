// Writes a large library file in the layout iTunes writes on Windows: one
// element per line, tab-indented, about 25 keys per track, Locations as
// file://localhost/C:/... URLs with %20, the percent escapes of the UTF-8 bytes
// of accented letters and &#38; for the ampersand. Track ids are not contiguous.
//
// Optionally it also writes the source files of one playlist (below the folder
// that stands for drive C:) and a player folder that already holds them, with
// its index, as a finished sync leaves it.
//
// The output depends only on the options: the random numbers come from a
// generator of our own, not from the standard library's distributions, whose
// results differ between implementations.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The state is the whole generator, so two runs that make the same draws in the same order get the
// same numbers. An added, dropped or moved draw shifts the values after it, and with them the rest
// of the library.
struct Rng
{
    std::uint64_t state;
    // The state advances by an odd constant and so passes through all 2^64 values before it
    // repeats. The mixing steps are reversible, so two different states never give the same
    // result.
    std::uint64_t next()
    {
        // splitmix64
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    // Both ends are included: range(6, 16) calls below(11), gets 0 to 10 and returns 6 to 16. hi
    // must not be less than lo.
    int range(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
    // below(100) gives 0 to 99, so chance(40) is true for the forty values 0 to 39. It uses up one
    // number whichever way it turns out.
    bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
    // The vector must not be empty, because index 0 is read even then. The result is a reference
    // into the vector and lives no longer than the vector does.
    template <typename T> const T &pick(const std::vector<T> &v) { return v[below(v.size())]; }
};

// Accented letters only from the set whose escapes the location decoder knows,
// so that every decoder reads the same Windows-1252 path out of a location.
const std::vector<std::string> kWords = {
    "Liebe",  "Nacht",       "Tag",      "Sommer",      "Winter",  "Regen",    "Sonne",   "Herz",         "Traum",
    "Stadt",  "Straße",      "Käse",     "Brot",        "Mädchen", "Frühling", "Köln",    "Zürich",       "Bäume",
    "Tränen", "Öl",          "Über",     "Ärger",       "Schön",   "Größe",    "Fußball", "Müde",         "Blümchen",
    "Für",    "Hände",       "Grüße",    "Café",        "Été",     "Rêve",     "Forêt",   "Âme",          "Île",
    "Hôtel",  "Où",          "Là-bas",   "Crème",       "Élégie",  "Déjà",     "Brûlée",  "Città",        "Perché",
    "Così",   "Più",         "Caffè",    "Corazón",     "Canción", "Camión",   "Música",  "Álbum",        "Sí",
    "Día",    "Ópera",       "Ú",        "Rock´n´Roll", "90°",     "Love",     "Night",   "Day",          "Summer",
    "Rain",   "Heart",       "Dream",    "City",        "Fire",    "Water",    "Road",    "Home",         "Light",
    "Dark",   "Blue",        "Red",      "Gold",        "Silver",  "Moon",     "Star",    "River",        "Ocean",
    "Wind",   "Storm",       "Song",     "Dance",       "Time",    "Life",     "World",   "Girl",         "Boy",
    "Baby",   "Yesterday",   "Tomorrow", "Forever",     "Never",   "Again",    "Alone",   "Together",     "Away",
    "Back",   "Down",        "Up",       "Wild",        "Free",    "[Live]",   "(Remix)", "(Radio Edit)", "Part #2",
    "100%",   "Rock & Roll", "Me & You", "Don't",       "It's",    "Hey!",     "Vol. 1",  "A+B",          "Nr. 5",
    "1, 2, 3"};

const std::vector<std::string> kFirstNames = {"Anna", "Max",   "Lena",   "Jürgen", "Renée", "José", "Björn", "Chloé",
                                              "Paul", "Marie", "Hélène", "André",  "Ilka",  "Tom",  "Ute",   "Ömer"};
const std::vector<std::string> kBandWords = {"Die",       "The",      "Toten",     "Ärzte",  "Hosen", "Söhne",
                                             "Mannheims", "Kings",    "Queens",    "Brüder", "Band",  "Orchester",
                                             "Trio",      "Quartett", "& Friends", "Crew"};
const std::vector<std::string> kGenres = {"Rock",        "Pop",           "Jazz",     "Klassik",    "Hörbuch",
                                          "Electronic",  "Rap & Hip-Hop", "Schlager", "Volksmusik", "Soundtrack",
                                          "Alternative", "Metal",         "R&B/Soul", "Country",    "Chanson"};

const std::string &word(Rng &rng)
{
    return rng.pick(kWords);
}

// Words are drawn with repetition, so one may occur twice in a title. A count of 0 gives an empty
// string and draws nothing.
std::string words(Rng &rng, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i) {
        if (i)
            result += ' ';
        result += word(rng);
    }
    return result;
}

std::string personName(Rng &rng)
{
    // Drawn in a statement of its own, so the last name takes the earlier random number. Inside
    // one expression the order of the two draws would be left to the compiler.
    std::string last = word(rng);
    return rng.pick(kFirstNames) + " " + last;
}

std::string bandName(Rng &rng)
{
    // Forty of a hundred bands are named like a person. Of the other sixty, thirty percent get a
    // second band word, which is about eighteen in a hundred overall.
    if (rng.chance(40))
        return personName(rng);
    std::string name = rng.pick(kBandWords) + " " + word(rng);
    if (rng.chance(30))
        name += " " + rng.pick(kBandWords);
    return name;
}

// The bytes that iTunes leaves as they are in a location URL; every other
// byte, the UTF-8 bytes of accented letters included, becomes %XX.
bool keptInUrl(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr counts the closing NUL as part of the string and would find a zero byte, hence the
    // extra test. Slash and colon are in the set, so a whole path can be passed through. Percent,
    // # and the square brackets are not, so "Part #2" becomes "Part%20%232".
    return std::strchr("-._~!$&'()*+,;=@/:", c) != nullptr && c != 0;
}

// Works byte by byte: "Käse" is 4B C3 A4 73 65 in UTF-8 and becomes "K%C3%A4se". The ampersand
// stays as it is, which is why callers run xmlEscape on the result.
std::string urlEscape(std::string_view text)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 2);
    // The bytes must be unsigned here. As a negative char, 0xC3 would make the shift below index
    // in front of the hex digits.
    for (unsigned char c : text) {
        if (keptInUrl(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high half of the byte comes first: 0xC3 gives hex[12] and hex[3], "C3".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// iTunes writes the three XML specials as numeric character references.
std::string xmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    // A single pass that reads the input and writes elsewhere, so the ampersand of an inserted
    // reference is not escaped a second time. UTF-8 bytes above 0x7F pass through unchanged.
    for (char c : text) {
        if (c == '&')
            out += "&#38;";
        else if (c == '<')
            out += "&#60;";
        else if (c == '>')
            out += "&#62;";
        else
            out += c;
    }
    return out;
}

// UTF-8 of letters in U+00A0..U+00FF to their Windows-1252 bytes (the same
// numbers there); ASCII stays.
std::string utf8ToLatin(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // C2 and C3 are the lead bytes of the two-byte sequences up to U+00FF. A lead byte at the
        // very end of the text has no partner and is copied as it is, which keeps the read of
        // text[i + 1] in range.
        if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
            auto d = static_cast<unsigned char>(text[i + 1]);
            // The lead byte supplies the top two bits and the second byte the lower six. For "ä",
            // C3 A4, that is 0xC0 | 0x24 = 0xE4.
            out += static_cast<char>(((c & 0x03) << 6) | (d & 0x3F));
            // Steps over the second byte, which would otherwise be copied as a character of its
            // own.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Characters that Windows forbids in file names, replaced the way iTunes does.
std::string fileNamePart(std::string text)
{
    // Meant for a single path component: given a whole path, it would replace the slashes between
    // the folders too. Each character is replaced by one other, so the length stays the same, and
    // the bytes of UTF-8 letters never match the ASCII list.
    for (char &c : text) {
        // The test for zero is needed because strchr also finds the NUL that ends its list.
        if (std::strchr("\\/:*?\"<>|", c) && c != 0)
            c = '_';
    }
    return text;
}

// Takes seconds since 1970 and formats them in UTC, so the time zone of the machine does not
// change the output. 1104537600 gives 2005-01-01T00:00:00Z.
std::string isoDate(std::int64_t seconds)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::string persistentId(Rng &rng)
{
    char buf[24];
    // Padded with zeros to sixteen digits, so a small number keeps the full width. Each call uses
    // up one random number.
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(rng.next()));
    return buf;
}

// Collects lines in memory and hands them to the file in blocks of about one megabyte, while
// counting lines and bytes for the meta file. Any failure to create, write or close the file ends
// the program with status 1, so callers have no result to check.
class Writer
{
public:
    Writer(const std::string &path, bool crlf) : m_eol(crlf ? "\r\n" : "\n")
    {
        // Opened in binary mode, so the chosen line ending reaches the file as it is and the byte
        // count matches the file size.
        m_file = std::fopen(path.c_str(), "wb");
        if (!m_file) {
            std::cerr << "make_library: cannot create " << path << ": " << std::strerror(errno) << "\n";
            std::exit(1);
        }
        // The buffer is flushed as soon as it reaches the limit and so exceeds it by one line at
        // most. The extra room spares a reallocation for lines of up to 4096 bytes.
        m_buffer.reserve(kFlushAt + 4096);
    }
    ~Writer() { close(); }

    // The plain overload wins over the template below when there is only one piece. Each call
    // counts as one line, so the text must not contain a line break, or lines() would no longer
    // match the file.
    void line(std::string_view text)
    {
        m_buffer.append(text);
        m_buffer.append(m_eol);
        ++m_lines;
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    // A line made of several pieces.
    template <typename... Parts> void line(std::string_view first, const Parts &...rest)
    {
        // The pieces are appended from left to right with nothing between them, directly into the
        // buffer, so no joined string is built first.
        m_buffer.append(first);
        (m_buffer.append(rest), ...);
        m_buffer.append(m_eol);
        ++m_lines;
        if (m_buffer.size() >= kFlushAt)
            flush();
    }
    // Right after a call of line() this is the number of the line just written, counting from 1.
    std::uint64_t lines() const { return m_lines; }
    // Includes what still waits in the buffer, so the value is right before close() as well as
    // after it.
    std::uint64_t bytes() const { return m_written + m_buffer.size(); }
    void close()
    {
        // Makes a second call harmless: main closes the file itself, and the destructor then finds
        // nothing left to do.
        if (!m_file)
            return;
        flush();
        // The C library may hold back data until the file is closed, so a full disk can first show
        // up here.
        if (std::fclose(m_file) != 0) {
            std::cerr << "make_library: write failed: " << std::strerror(errno) << "\n";
            std::exit(1);
        }
        m_file = nullptr;
    }

private:
    static constexpr std::size_t kFlushAt = 1 << 20;
    void flush()
    {
        // A short write counts as a failure. An empty buffer is skipped, as happens when close()
        // follows directly on a flush.
        if (!m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) {
            std::cerr << "make_library: write failed: " << std::strerror(errno) << "\n";
            std::exit(1);
        }
        // Counted up just as the buffer is emptied, so bytes() gives the same result before and
        // after a flush.
        m_written += m_buffer.size();
        m_buffer.clear();
    }
    std::FILE *m_file = nullptr;
    std::string m_eol;
    std::string m_buffer;
    std::uint64_t m_lines = 0;
    std::uint64_t m_written = 0;
};

// The defaults apply to whatever the command line leaves out. An empty path means that this output
// is not wanted, except for out, which parse insists on.
struct Options
{
    long tracks = 100000;
    long items = 10000;
    std::uint64_t seed = 1;
    bool crlf = false;
    std::string out;
    std::string meta;
    std::string sources;
    std::string player;
    std::string subdir = "Musik";
    std::string filesPlaylist = "Unterwegs";
    long fileSize = 4096;
    // Counts positions in the files playlist, not tracks of the library: with 2, the files of its
    // first two items get bigSize bytes.
    long bigFiles = 0;
    long bigSize = 512 * 1024;
};

// Ends with status 2, which sets a wrong command line apart from a failed write, which ends with
// 1.
[[noreturn]] void usage()
{
    std::cerr << "usage: make_library --out FILE [--tracks N] [--items N] [--seed S] [--crlf]\n"
                 "                    [--meta FILE.json] [--sources DIR] [--player DIR] [--subdir NAME]\n"
                 "                    [--files-playlist NAME] [--file-size BYTES] [--big-files N]\n"
                 "                    [--big-size BYTES]\n"
                 "  --tracks N          tracks in the library (default 100000; 0: an empty library)\n"
                 "  --items N           items of the playlist \"Unterwegs\" (default 10000)\n"
                 "  --sources DIR       write the files of one playlist below DIR, the root of drive C:\n"
                 "  --player DIR        fill DIR, the root of the player drive, as a finished sync would:\n"
                 "                      the files in DIR/<subdir>/ and the index DIR/.index.dat\n"
                 "  --files-playlist    the playlist whose files are written (default Unterwegs)\n"
                 "  --file-size BYTES   size of each source file (default 4096)\n"
                 "  --big-files N       the first N files of that playlist get --big-size bytes instead\n";
    std::exit(2);
}

long number(const char *text)
{
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older value would look
    // like an error.
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // Rejects values that do not fit a long, text after the digits such as "10k", and negative
    // numbers.
    if (errno || !end || *end || value < 0)
        usage();
    return value;
}

Options parse(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Moves i on to the value, so the loop does not read it as an option next. The next
        // argument is taken whatever it looks like: "--out --crlf" names a file "--crlf". If an
        // option is given twice, the later value wins.
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                usage();
            return argv[++i];
        };
        if (a == "--tracks")
            o.tracks = number(value());
        else if (a == "--items")
            o.items = number(value());
        else if (a == "--seed")
            o.seed = static_cast<std::uint64_t>(number(value()));
        else if (a == "--crlf")
            o.crlf = true;
        else if (a == "--out")
            o.out = value();
        else if (a == "--meta")
            o.meta = value();
        else if (a == "--sources")
            o.sources = value();
        else if (a == "--player")
            o.player = value();
        else if (a == "--subdir")
            o.subdir = value();
        else if (a == "--files-playlist")
            o.filesPlaylist = value();
        else if (a == "--file-size")
            o.fileSize = number(value());
        else if (a == "--big-files")
            o.bigFiles = number(value());
        else if (a == "--big-size")
            o.bigSize = number(value());
        else
            usage();
    }
    if (o.out.empty() || o.tracks < 0)
        usage();
    return o;
}

struct Playlist
{
    // Kept unescaped. It is escaped only when written, and --files-playlist is compared with this
    // form.
    std::string name; // as text (UTF-8)
    // 0 stands for an ordinary playlist, for which the key is left out.
    int distinguishedKind = 0;
    bool master = false;
    bool smart = false;
    bool allItems = false;
    // Positions in the order the tracks are written, from 0 to n-1, not track ids. The ids do not
    // exist yet when the lists are filled and are looked up when the items are written. An index
    // may occur twice.
    std::vector<std::uint32_t> items; // track indexes
    // Stays 0 for a playlist without items, which has no array.
    std::uint64_t endLine = 0;        // line number of the closing line of its item array
};

std::vector<std::uint32_t> sample(Rng &rng, std::uint32_t n, std::uint32_t k)
{
    // Partial Fisher-Yates: k distinct indexes in random order.
    std::vector<std::uint32_t> all(n);
    for (std::uint32_t i = 0; i < n; ++i)
        all[i] = i;
    // Asking for more than there is gives all n indexes, shuffled. This also lets the fixed sizes
    // in main work for a small or empty library.
    k = std::min(k, n);
    for (std::uint32_t i = 0; i < k; ++i) {
        // The places before i are settled and the rest are still to choose from, so j runs from i
        // to n-1. With n = 5 and k = 2 the first draw picks among places 0 to 4 and the second
        // among 1 to 4, so no index can come up twice.
        auto j = i + static_cast<std::uint32_t>(rng.below(n - i));
        std::swap(all[i], all[j]);
    }
    all.resize(k);
    return all;
}

// Written unchanged, one entry a line, into the data element of each smart playlist.
const char *kSmartInfo[] = {
    "AQEAAwAAAAIAAAAZAAAAAAAAAAcAAAABAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "AAAAAA==",
};
const char *kSmartCriteria[] = {
    "U0xzdAABAAEAAAACAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABAQAAAAAAAAAAAAAAAAAAAAA",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
};

std::string jsonString(std::string_view text)
{
    std::string out = "\"";
    // Unsigned, so that bytes of UTF-8 letters are not taken for control characters by the
    // comparison with 0x20. They go into the JSON as they are.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The block is shared by all calls and must hold at least 32 bytes, since its beginning is
// overwritten with the track id each time. The rest keeps the random bytes that main put there.
void writeContent(const fs::path &path, long size, std::uint32_t id, std::vector<char> &block)
{
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::cerr << "make_library: cannot create " << path << ": " << std::strerror(errno) << "\n";
        std::exit(1);
    }
    // A different first block per file, so no two files are alike.
    std::snprintf(block.data(), 32, "ID3 track %u ", id);
    long left = size;
    // Writes the same block again and again until the size is reached: 524288 bytes with a block
    // of 65536 take eight rounds. A size of 0 leaves an empty file.
    while (left > 0) {
        auto chunk = static_cast<std::size_t>(std::min<long>(left, static_cast<long>(block.size())));
        if (std::fwrite(block.data(), 1, chunk, f) != chunk) {
            std::cerr << "make_library: write failed: " << std::strerror(errno) << "\n";
            std::exit(1);
        }
        left -= static_cast<long>(chunk);
    }
    if (std::fclose(f) != 0) {
        std::cerr << "make_library: write failed: " << std::strerror(errno) << "\n";
        std::exit(1);
    }
}

} // namespace

int main(int argc, char **argv)
{
    const Options opt = parse(argc, argv);
    // Multiplying by an odd number maps different seeds to different states. The addition keeps
    // seed 0 from starting at state 0.
    Rng rng{opt.seed * 0x2545F4914F6CDD1Dull + 17};
    const auto n = static_cast<std::uint32_t>(opt.tracks);

    // Playlists first: they decide whose paths must be kept while the tracks stream out.
    std::vector<Playlist> playlists;
    // The reference is good only until the next call, because push_back may move the playlists.
    // That is why each block below finishes with its p before another one is added.
    auto add = [&](std::string name) -> Playlist & {
        playlists.push_back(Playlist{});
        playlists.back().name = std::move(name);
        return playlists.back();
    };
    {
        Playlist &p = add("Mediathek");
        p.master = true;
        p.allItems = true;
        for (std::uint32_t i = 0; i < n; ++i)
            p.items.push_back(i);
    }
    {
        Playlist &p = add("Musik");
        p.distinguishedKind = 4;
        p.allItems = true;
        // Copies the full list from the first playlist, so that one has to stay in front.
        p.items = playlists[0].items;
    }
    add("Filme").distinguishedKind = 2;
    add("TV-Sendungen").distinguishedKind = 3;
    add("Podcasts").distinguishedKind = 10;
    add("Hörbücher").distinguishedKind = 5;
    add("Gekauft").items = sample(rng, n, 50);
    {
        Playlist &p = add("Meistgespielt");
        p.smart = true;
        p.items = sample(rng, n, 25);
    }
    {
        // A track twice, as a hand-made playlist often has.
        Playlist &p = add("Rock & Pop");
        p.items = sample(rng, n, 500);
        // front() must not be called on an empty vector, and the sample is empty when the library
        // has no tracks. With 500 tracks or more the list ends up with 501 items.
        if (!p.items.empty())
            p.items.push_back(p.items.front());
    }
    add("Unterwegs").items = sample(rng, n, static_cast<std::uint32_t>(opt.items));
    add("Größte Hits ´90").items = sample(rng, n, 30);
    {
        Playlist &p = add("Zuletzt hinzugefügt");
        p.smart = true;
        // The last 200 tracks: for n = 1000 these are 800 to 999. The condition keeps the unsigned
        // subtraction from wrapping round in a smaller library.
        for (std::uint32_t i = n > 200 ? n - 200 : 0; i < n; ++i)
            p.items.push_back(i);
    }

    // Points into the vector, so no playlist may be added from here on.
    const Playlist *files = nullptr;
    for (const Playlist &p : playlists) {
        if (p.name == opt.filesPlaylist)
            files = &p;
    }
    const bool wantFiles = !opt.sources.empty() || !opt.player.empty();
    // Checked before the library file is opened, so a mistyped name does not overwrite an existing
    // one.
    if (wantFiles && !files) {
        std::cerr << "make_library: no playlist " << opt.filesPlaylist << "\n";
        return 2;
    }
    // Position in the files playlist for every track index that has a file, or -1.
    std::vector<std::int32_t> filePosition;
    if (wantFiles) {
        filePosition.assign(n, -1);
        for (std::size_t k = 0; k < files->items.size(); ++k) {
            // A track that occurs twice keeps its first position.
            if (filePosition[files->items[k]] < 0)
                filePosition[files->items[k]] = static_cast<std::int32_t>(k);
        }
    }
    std::vector<std::string> filePath(wantFiles ? files->items.size() : 0); // relative to the drive root, UTF-8

    Writer w(opt.out, opt.crlf);
    w.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    w.line("<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">");
    w.line("<plist version=\"1.0\">");
    w.line("<dict>");
    w.line("\t<key>Major Version</key><integer>1</integer>");
    w.line("\t<key>Minor Version</key><integer>1</integer>");
    w.line("\t<key>Date</key><date>2024-03-09T18:21:44Z</date>");
    w.line("\t<key>Application Version</key><string>12.13.1.3</string>");
    w.line("\t<key>Features</key><integer>5</integer>");
    w.line("\t<key>Show Content Ratings</key><true/>");
    // Has no drive and uses forward slashes, so the same text serves for the URLs, where "C:/" is
    // put in front, and for the files below the sources folder.
    const std::string mediaFolder = "Users/Jürgen/Music/iTunes/iTunes Media/";
    w.line("\t<key>Music Folder</key><string>file://localhost/C:/", xmlEscape(urlEscape(mediaFolder)), "</string>");
    w.line("\t<key>Library Persistent ID</key><string>", persistentId(rng), "</string>");
    w.line("\t<key>Tracks</key>");
    w.line("\t<dict>");

    // Maps a track index to its id. Filled while the tracks are written and read later for the
    // playlist items and the file contents.
    std::vector<std::uint32_t> ids(n);
    std::unordered_set<std::string> fileNames;
    fileNames.reserve(n * 2);
    std::uint64_t locationBytes = 0;
    std::uint32_t id = static_cast<std::uint32_t>(rng.range(100, 400));
    std::uint32_t t = 0;
    // 1104537600 is the start of 2005 in UTC. The span is 18 years of 365 days, or 567648000
    // seconds, so the latest possible date is at the end of 2022.
    const std::int64_t start2005 = 1104537600, span = 18 * 365 * 86400LL;
    // Each round writes one album and at least one track, so the loop ends. The last album is cut
    // off when t reaches n, though its tracks still carry the full track count.
    while (t < n) {
        // One album at a time, as libraries grow.
        const bool compilation = rng.chance(5);
        // An album by one artist draws the name once for all its tracks. A compilation draws none
        // here but one for each track further down.
        const std::string albumArtist = compilation ? "Various Artists" : bandName(rng);
        std::string album = words(rng, rng.range(1, 3));
        if (rng.chance(10))
            album += " [Deluxe Edition]";
        const std::string genre = rng.pick(kGenres);
        const int year = rng.range(1960, 2023);
        const int discCount = rng.chance(8) ? 2 : 1;
        const int trackCount = rng.range(6, 16);
        const std::int64_t added = start2005 + static_cast<std::int64_t>(rng.below(static_cast<std::uint64_t>(span)));
        // Each component is cleaned on its own and the slashes are added afterwards, so a slash
        // inside a name could not create another folder.
        const std::string dirPath = mediaFolder + "Music/" + fileNamePart(compilation ? "Compilations" : albumArtist)
                                    + "/" + fileNamePart(album) + "/";
        for (int disc = 1; disc <= discCount && t < n; ++disc) {
            for (int number = 1; number <= trackCount && t < n; ++number, ++t) {
                // Ids step by two with gaps where tracks were deleted.
                id += rng.chance(10) ? static_cast<std::uint32_t>(rng.range(4, 40)) : 2u;
                // Ids only grow, so the last one is the greatest. The playlist ids and the meta
                // file rely on that.
                ids[t] = id;
                const std::string artist = compilation ? bandName(rng) : albumArtist;
                std::string title = words(rng, rng.range(1, 4));
                // Numbers stay small enough for the buffer. Track 7 gives "07 ", or "2-07 " on the
                // second of two discs.
                char prefix[32];
                if (discCount > 1)
                    std::snprintf(prefix, sizeof prefix, "%d-%02d ", disc, number);
                else
                    std::snprintf(prefix, sizeof prefix, "%02d ", number);
                // File names are unique across the library, so that the flat
                // player folder holds one file per track.
                std::string fileName = prefix + fileNamePart(title) + ".mp3";
                // insert reports false when the name is already taken. The title is then drawn
                // again together with the file name, so that both still agree, and the rising take
                // number ensures that a free name is found.
                for (int take = 2; !fileNames.insert(fileName).second; ++take) {
                    title = words(rng, rng.range(1, 4)) + " (Take " + std::to_string(take) + ")";
                    fileName = prefix + fileNamePart(title) + ".mp3";
                }
                const std::string path = dirPath + fileName;
                // The URL escapes have to come first. The other way round, the # of "&#38;" would
                // itself be turned into "%23". "Rock & Roll" becomes "Rock%20&#38;%20Roll".
                const std::string location = xmlEscape(urlEscape(path));
                locationBytes += 3 + location.size(); // "C:/" and the path, as the line holds it

                // Only the size recorded in the library. The files written further down get their
                // sizes from the options.
                const long size = rng.range(2000000, 12000000);
                const int totalTime = rng.range(90000, 420000);
                // The value must be copied, as it is here: pick returns a reference into a
                // temporary vector that is gone after this statement.
                const int bitRate = rng.pick(std::vector<int>{128, 192, 256, 320});
                w.line("\t\t<key>", std::to_string(id), "</key>");
                w.line("\t\t<dict>");
                w.line("\t\t\t<key>Track ID</key><integer>", std::to_string(id), "</integer>");
                w.line("\t\t\t<key>Name</key><string>", xmlEscape(title), "</string>");
                w.line("\t\t\t<key>Artist</key><string>", xmlEscape(artist), "</string>");
                w.line("\t\t\t<key>Album Artist</key><string>", xmlEscape(albumArtist), "</string>");
                if (rng.chance(40))
                    w.line("\t\t\t<key>Composer</key><string>", xmlEscape(personName(rng)), "</string>");
                w.line("\t\t\t<key>Album</key><string>", xmlEscape(album), "</string>");
                w.line("\t\t\t<key>Genre</key><string>", xmlEscape(genre), "</string>");
                w.line("\t\t\t<key>Kind</key><string>MPEG-Audiodatei</string>");
                w.line("\t\t\t<key>Size</key><integer>", std::to_string(size), "</integer>");
                w.line("\t\t\t<key>Total Time</key><integer>", std::to_string(totalTime), "</integer>");
                w.line("\t\t\t<key>Disc Number</key><integer>", std::to_string(disc), "</integer>");
                w.line("\t\t\t<key>Disc Count</key><integer>", std::to_string(discCount), "</integer>");
                w.line("\t\t\t<key>Track Number</key><integer>", std::to_string(number), "</integer>");
                w.line("\t\t\t<key>Track Count</key><integer>", std::to_string(trackCount), "</integer>");
                w.line("\t\t\t<key>Year</key><integer>", std::to_string(year), "</integer>");
                // Between 1 and 400 days before the track was added.
                w.line("\t\t\t<key>Date Modified</key><date>", isoDate(added - 86400 * rng.range(1, 400)), "</date>");
                w.line("\t\t\t<key>Date Added</key><date>", isoDate(added), "</date>");
                w.line("\t\t\t<key>Bit Rate</key><integer>", std::to_string(bitRate), "</integer>");
                w.line("\t\t\t<key>Sample Rate</key><integer>44100</integer>");
                if (rng.chance(60)) {
                    // Up to 900 days after the track was added, so it is never played before that.
                    const std::int64_t played = added + static_cast<std::int64_t>(rng.below(86400 * 900));
                    w.line("\t\t\t<key>Play Count</key><integer>", std::to_string(rng.range(1, 300)), "</integer>");
                    // Seconds since 1904, as iTunes counts them.
                    w.line("\t\t\t<key>Play Date</key><integer>", std::to_string(played + 2082844800LL), "</integer>");
                    w.line("\t\t\t<key>Play Date UTC</key><date>", isoDate(played), "</date>");
                }
                if (compilation)
                    w.line("\t\t\t<key>Compilation</key><true/>");
                w.line("\t\t\t<key>Artwork Count</key><integer>1</integer>");
                w.line("\t\t\t<key>Persistent ID</key><string>", persistentId(rng), "</string>");
                w.line("\t\t\t<key>Track Type</key><string>File</string>");
                w.line("\t\t\t<key>Location</key><string>file://localhost/C:/", location, "</string>");
                w.line("\t\t\t<key>File Folder Count</key><integer>5</integer>");
                w.line("\t\t\t<key>Library Folder Count</key><integer>1</integer>");
                w.line("\t\t</dict>");
                // Only the paths of the files playlist are kept, so memory does not grow with the
                // paths of the whole library. filePosition is empty when no files are wanted,
                // hence the order of the two tests.
                if (wantFiles && filePosition[t] >= 0)
                    filePath[static_cast<std::size_t>(filePosition[t])] = path;
            }
        }
    }
    w.line("\t</dict>");
    w.line("\t<key>Playlists</key>");
    w.line("\t<array>");
    // Starts above the greatest track id and grows by at least 2 per playlist, so playlist ids
    // collide neither with track ids nor with each other.
    std::uint32_t playlistId = id + 1000;
    // Not const, because endLine is filled in on the way.
    for (Playlist &p : playlists) {
        w.line("\t\t<dict>");
        w.line("\t\t\t<key>Name</key><string>", xmlEscape(p.name), "</string>");
        w.line("\t\t\t<key>Description</key><string></string>");
        if (p.master) {
            w.line("\t\t\t<key>Master</key><true/>");
        }
        w.line("\t\t\t<key>Playlist ID</key><integer>", std::to_string(playlistId), "</integer>");
        playlistId += 2 + static_cast<std::uint32_t>(rng.below(50));
        w.line("\t\t\t<key>Playlist Persistent ID</key><string>", persistentId(rng), "</string>");
        if (p.master)
            w.line("\t\t\t<key>Visible</key><false/>");
        if (p.distinguishedKind)
            w.line("\t\t\t<key>Distinguished Kind</key><integer>", std::to_string(p.distinguishedKind), "</integer>");
        if (p.distinguishedKind == 4)
            w.line("\t\t\t<key>Music</key><true/>");
        if (p.allItems || p.distinguishedKind)
            w.line("\t\t\t<key>All Items</key><true/>");
        if (p.smart) {
            w.line("\t\t\t<key>Smart Info</key>");
            w.line("\t\t\t<data>");
            for (const char *l : kSmartInfo)
                w.line("\t\t\t", l);
            w.line("\t\t\t</data>");
            w.line("\t\t\t<key>Smart Criteria</key>");
            w.line("\t\t\t<data>");
            for (const char *l : kSmartCriteria)
                w.line("\t\t\t", l);
            w.line("\t\t\t</data>");
        }
        // iTunes writes no item array for a playlist without items.
        if (!p.items.empty()) {
            w.line("\t\t\t<key>Playlist Items</key>");
            w.line("\t\t\t<array>");
            for (std::uint32_t index : p.items) {
                w.line("\t\t\t\t<dict>");
                // The list holds indexes, and only here do they become the ids that the tracks
                // were written with.
                w.line("\t\t\t\t\t<key>Track ID</key><integer>", std::to_string(ids[index]), "</integer>");
                w.line("\t\t\t\t</dict>");
            }
            w.line("\t\t\t</array>");
            // Has to follow the closing line directly, since the line count is then the number of
            // that line.
            p.endLine = w.lines();
        }
        w.line("\t\t</dict>");
    }
    w.line("\t</array>");
    w.line("</dict>");
    w.line("</plist>");
    const std::uint64_t totalLines = w.lines();
    const std::uint64_t totalBytes = w.bytes();
    // Closed here rather than by the destructor, so that a failed write ends the program before
    // any music files are created.
    w.close();

    // Counts only source files written in this run. Source files that already exist and files
    // written to the player folder are not added.
    std::uint64_t fileBytes = 0;
    if (wantFiles) {
        std::vector<char> block(1 << 16);
        // These draws come after the library is complete, so asking for files does not change the
        // library itself.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(rng.next());
        // Spares a call to create_directories when the next file goes into the same folder as the
        // last one.
        fs::path lastDir;
        for (std::size_t k = 0; k < files->items.size(); ++k) {
            const long size = static_cast<long>(k) < opt.bigFiles ? opt.bigSize : opt.fileSize;
            const std::string &rel = filePath[k];
            const std::string name = rel.substr(rel.rfind('/') + 1);
            // Stays empty without --sources, and the player part below uses that to tell whether
            // there is a file to link to.
            fs::path source;
            if (!opt.sources.empty()) {
                source = fs::path(opt.sources) / rel;
                if (source.parent_path() != lastDir) {
                    lastDir = source.parent_path();
                    fs::create_directories(lastDir);
                }
                // An existing file is kept whatever its size, so a second run adds only what is
                // missing. Other sizes take effect only once the old files are gone.
                if (!fs::exists(source)) {
                    writeContent(source, size, ids[files->items[k]], block);
                    fileBytes += static_cast<std::uint64_t>(size);
                }
            }
            if (!opt.player.empty()) {
                const fs::path folder = fs::path(opt.player) / opt.subdir;
                if (k == 0)
                    fs::create_directories(folder);
                const fs::path target = folder / name;
                // Skips only the link or copy, as nothing else follows in the loop body.
                if (fs::exists(target))
                    continue;
                // A hard link stands in for the copy: the update looks only at names and dates.
                std::error_code ec;
                // With an error code the call does not throw. If the link fails, for instance
                // because the two folders are on different file systems, a file of its own is
                // written instead, with the same id and size.
                if (!source.empty())
                    fs::create_hard_link(source, target, ec);
                if (source.empty() || ec)
                    writeContent(target, size, ids[files->items[k]], block);
            }
        }
        if (!opt.player.empty()) {
            // The index a finished sync leaves: one Windows-1252 name a line, CR LF.
            std::ofstream index(fs::path(opt.player) / ".index.dat", std::ios::binary);
            // Follows the order of the playlist and includes files that were already there. The
            // names are converted because the paths are held in UTF-8.
            for (const std::string &rel : filePath)
                index << utf8ToLatin(rel.substr(rel.rfind('/') + 1)) << "\r\n";
            if (!index) {
                std::cerr << "make_library: cannot write the player index\n";
                return 1;
            }
        }
    }

    // Written last, when the totals, the greatest id and the closing lines are known. With no
    // tracks, max_track_id is the start value drawn for the ids.
    if (!opt.meta.empty()) {
        std::ofstream meta(opt.meta, std::ios::binary);
        meta << "{\n  \"tracks\": " << n << ",\n  \"lines\": " << totalLines << ",\n  \"bytes\": " << totalBytes
             << ",\n  \"location_bytes\": " << locationBytes << ",\n  \"max_track_id\": " << id
             << ",\n  \"file_bytes\": " << fileBytes << ",\n  \"crlf\": " << (opt.crlf ? "true" : "false")
             << ",\n  \"playlists\": [\n";
        for (std::size_t i = 0; i < playlists.size(); ++i) {
            const Playlist &p = playlists[i];
            // xml_name is the spelling inside the library, such as "Rock &#38; Pop", for tools
            // that look a playlist up without decoding the escapes.
            meta << "    {\"name\": " << jsonString(p.name) << ", \"xml_name\": " << jsonString(xmlEscape(p.name))
                 << ", \"items\": " << p.items.size() << ", \"end_line\": " << p.endLine << "}"
                 << (i + 1 < playlists.size() ? ",\n" : "\n");
        }
        meta << "  ]\n}\n";
        if (!meta) {
            std::cerr << "make_library: cannot write " << opt.meta << "\n";
            return 1;
        }
    }
    return 0;
}
