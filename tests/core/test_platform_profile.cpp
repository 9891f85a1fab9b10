/*
 * Checks GetPrivateProfileStringA and WritePrivateProfileStringA against real files, down to the
 * exact bytes. A table of rows gives a file's starting bytes and a list of calls; one
 * parameterised body lays out the file, runs the calls in order and compares results, buffers and
 * file content. What a row cannot express, such as other file names, missing folders, permission
 * bits and links, has its own tests over a fixture. Both ways map drive E of a TempWorld to a host
 * folder, so the setup and the checks use the host path while the functions under test get the
 * Windows path.
 */
#include "linux/paths.h"
#include "winapi/profile.h"

#include "testenv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// UTF-16LE bytes of a text whose characters are all below U+0100.
std::string utf16le(const std::string &latin1)
{
    // Two bytes come out for each one that goes in, low byte first: "\xE9" turns into E9 00. The
    // byte is copied unchanged, so the sign of char does not matter.
    std::string out;
    for (char c : latin1) {
        out += c;
        out += '\0';
    }
    return out;
}

// The byte order mark of UTF-16LE. W18 starts from a file holding nothing else: a write there has
// to keep the mark and add its lines as two-byte characters.
const std::string kBom = "\xFF\xFE";

// One call of a case: a read with its expected result and buffer text, or a
// write with its expected result and, when given, the exact file afterwards.
struct Call
{
    bool isWrite;
    const char *section;
    const char *key;
    std::optional<std::string> text; // value of a write, default of a read; nothing: NULL
    DWORD size;                      // reads only
    // For a read the exact count of characters without the closing NUL. For a write it is compared
    // as a truth value, so 1 stands for any nonzero result.
    DWORD result;
    // Can hold NULs itself when names are listed. R10 expects name1, name2 and name4, each with
    // its NUL, which makes 3 * 6 = 18; the further NUL that ends the list is not counted. name3 is
    // left out, as its line has no equals sign.
    std::string bufferText;               // reads: the text before the NUL
    std::optional<std::string> fileAfter; // writes: exact bytes; nothing: not checked
};

// Builds a read. An expected text with NULs inside must come as a std::string of known length (the
// s suffix), since a plain literal would stop at the first NUL.
Call get(const char *section, const char *key, std::optional<std::string> def, DWORD size, DWORD result,
         std::string text)
{
    return Call{false, section, key, std::move(def), size, result, std::move(text), std::nullopt};
}

// Builds a write. A value of std::nullopt arrives as NULL and deletes the key, while an empty
// string stores an empty value (W06 against W05). Without after, this call leaves the file's bytes
// unchecked, and a later call or absentAfter has to show the effect.
Call put(const char *section, const char *key, std::optional<std::string> value, DWORD result,
         std::optional<std::string> after = std::nullopt)
{
    return Call{true, section, key, std::move(value), 0, result, {}, std::move(after)};
}

struct ProfileCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores. The body also finds R19 by this text.
    const char *id;
    std::optional<std::string> before; // nothing: no file
    // Run in order on one file, so a call sees what the earlier ones left. In W07 the three writes
    // remove App1, then App2, then the key of App3, until "[App3]\r\n" is all that remains.
    std::vector<Call> calls;
    // True where no file may exist at the end, as after a refused write (W08) or deletes without a
    // file (X4). False means that absence is not checked, not that a file must exist.
    bool absentAfter = false;
};

class ProfileTable : public testing::TestWithParam<ProfileCase>
{
};

TEST_P(ProfileTable, Behaves)
{
    // The profile functions are the project's own on both systems (on
    // Windows too, so that a file's bytes do not follow the system's code
    // page); under Wine they run as they do on Linux. R19: a bare name is
    // the Windows directory of the drive table, which Windows does not have.
    if (std::string_view(GetParam().id) == "R19")
        MELODROP_SKIP_ON_WINDOWS("a bare name is the system's Windows directory there");
    TempWorld world;
    fs::path drive = world.mapDrive('E');
    // The same file under two names. Checking the bytes through the host path keeps an error that
    // reading and writing share from cancelling itself out.
    const fs::path native = drive / "test.ini";
    const char *file = "E:\\test.ini";
    const ProfileCase &c = GetParam();
    if (c.before)
        TempWorld::writeFile(native, *c.before);

    int n = 0;
    for (const Call &call : c.calls) {
        SCOPED_TRACE("call " + std::to_string(++n));
        // An absent text must arrive as NULL and not as "", because the two mean different things.
        // The pointer leads into the row itself, so it outlives the call.
        const char *text = call.text ? call.text->c_str() : nullptr;
        if (call.isWrite) {
            BOOL ok = WritePrivateProfileStringA(call.section, call.key, text, file);
            EXPECT_EQ(ok != 0, call.result != 0);
            if (call.fileAfter) {
                ASSERT_TRUE(fs::exists(native));
                EXPECT_EQ(TempWorld::readFile(native), *call.fileAfter);
            }
            continue;
        }
        // Eight spare bytes behind the stated size, and the filler in every byte, make a write
        // past the end visible. They also give size 0 a real buffer to point at.
        std::vector<char> buffer(call.size + 8, '#');
        DWORD r = GetPrivateProfileStringA(call.section, call.key, text, buffer.data(), call.size, file);
        EXPECT_EQ(r, call.result);
        // With size 0 there is no room even for the NUL, so the checks below cannot apply: size -
        // 1 would wrap around in the unsigned DWORD.
        if (call.size == 0) {
            EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(8, '#')) << "buffer touched";
            continue;
        }
        // Guards the index buffer[r] below and states the limit that leaves room for the NUL. In
        // R16 "val1" read with size 4 gives 3 and "val"; with size 5 it gives 4 and the whole
        // value.
        ASSERT_LE(r, call.size - 1);
        EXPECT_EQ(std::string(buffer.data(), r), call.bufferText);
        EXPECT_EQ(buffer[r], '\0');
        EXPECT_EQ(buffer[call.size], '#') << "wrote past the buffer";
    }
    if (c.absentAfter) {
        EXPECT_FALSE(fs::exists(native));
    }
    // Writes never leave their temporary files behind.
    for (const auto &entry : fs::directory_iterator(drive))
        EXPECT_EQ(entry.path().filename(), "test.ini");
}

const std::string kR01 = "[section1]\r\nname1=val1\r\nname2=\"val2\"\r\nname3\r\nname4=a\r\n[section2]\r\n";
// Shared by R02, R05, R16 and R17. Their counts rest on it: val1 has to stay 4 characters long for
// the cuts at sizes 4 and 5.
const std::string kSection1 = "[section1]\r\nname1=val1\r\n";

// The rows pin down some rules together. The first match wins for reads and writes: R12 turns
// k=first into k=third and leaves K=second alone. A changed line is rewritten as key=value while
// the other bytes stay, so in X3 "  x  =  1  " becomes "x=9" and the comments are untouched. A new
// key goes after the section's last line that is not blank. Its line ends in CR LF even among LF
// lines (NewKeyKeepsLfLineEnds), but a changed line there keeps its LF. A UTF-16 file stays UTF-16
// (W17).
INSTANTIATE_TEST_SUITE_P(
    Platform, ProfileTable,
    testing::Values(
        ProfileCase{"R01", kR01, {get("section1", "name1", "default", 260, 4, "val1")}},
        ProfileCase{"R02", kSection1, {get("SECTION1", "NaMe1", "default", 260, 4, "val1")}},
        ProfileCase{"R03",
                    "[section1]\r\nname1=val1\r\n[section2]\r\n",
                    {get("section1", "notakey", "default", 260, 7, "default"),
                     get("notasection", "name1", "default", 260, 7, "default"),
                     get("section2", "DoesntExist", "", 260, 0, "")}},
        ProfileCase{"R04", std::nullopt, {get("s", "k", "def", 64, 3, "def")}, true},
        ProfileCase{"R05",
                    kSection1,
                    {get("section1", "notakey", std::nullopt, 260, 0, ""),
                     get("section1", "notakey", "default  ", 260, 7, "default"),
                     get("section1", "notakey", "  default", 260, 9, "  default")}},
        ProfileCase{"R06",
                    "[q]\r\nd=\"val2\"\r\ns='sq'\r\n",
                    {get("q", "d", "", 64, 4, "val2"), get("q", "s", "", 64, 2, "sq")}},
        ProfileCase{"R07",
                    "[q]\r\nm=\"mixed'\r\nl=\"lead\r\ne=\"\"\r\nboth=\"'x'\"\r\nsp=  \" spaced \"  \r\n",
                    {get("q", "m", "", 64, 7, "\"mixed'"), get("q", "l", "", 64, 5, "\"lead"),
                     get("q", "e", "", 64, 0, ""), get("q", "both", "", 64, 3, "'x'"),
                     get("q", "sp", "", 64, 8, " spaced ")}},
        ProfileCase{"R08",
                    "  [  My Sec  ]  \r\n   my key   =   some value   \r\n\tk2\t=\tv2\t\r\n",
                    {get("My Sec", "my key", "", 64, 10, "some value"),
                     get("  My Sec  ", "  my key  ", "", 64, 10, "some value"), get("My Sec", "k2", "", 64, 2, "v2"),
                     get("My  Sec", "my key", "", 64, 0, "")}},
        ProfileCase{
            "R09", "[e]\r\nk=a=b\r\nk2 = = x\r\n", {get("e", "k", "", 64, 3, "a=b"), get("e", "k2", "", 64, 3, "= x")}},
        ProfileCase{"R10",
                    "[section1]\r\nname1=val1\r\nname2=\r\nname3\r\nname4=val4\r\n",
                    {get("section1", "name3", "default", 64, 7, "default"),
                     get("section1", nullptr, "", 100, 18, "name1\0name2\0name4\0"s)}},
        ProfileCase{
            "R11",
            "; top comment\r\n\r\n[c]\r\n; note=1\r\n\r\nk=v\r\n;k=w\r\n# hash=h\r\n",
            {get("c", "k", "", 64, 1, "v"), get("c", "note", "", 64, 0, ""), get("c", "# hash", "", 64, 1, "h")}},
        ProfileCase{"R12",
                    "[d]\r\nk=first\r\nK=second\r\n",
                    {get("d", "k", "", 64, 5, "first"), put("d", "k", "third", 1, "[d]\r\nk=third\r\nK=second\r\n")}},
        ProfileCase{"R13",
                    "[a]\r\nx=1\r\n[b]\r\ny=2\r\n[A]\r\nx=3\r\nz=4\r\n",
                    {get("a", "x", "", 64, 1, "1"), get("a", "z", "", 64, 0, ""),
                     put("a", "z", "5", 1, "[a]\r\nx=1\r\nz=5\r\n[b]\r\ny=2\r\n[A]\r\nx=3\r\nz=4\r\n")}},
        ProfileCase{"R14", "k=v\r\n[s]\r\nk2=v2\r\n", {get("s", "k", "", 64, 0, ""), get("s", "k2", "", 64, 2, "v2")}},
        ProfileCase{"R15",
                    "[s]\rk=cr\r[t]\nk=lf\n[u]\r\nk=crlf",
                    {get("s", "k", "", 64, 2, "cr"), get("t", "k", "", 64, 2, "lf"), get("u", "k", "", 64, 4, "crlf")}},
        ProfileCase{"R16",
                    kSection1,
                    {get("section1", "name1", "default", 4, 3, "val"),
                     get("section1", "name1", "default", 5, 4, "val1"), get("section1", "name1", "default", 1, 0, ""),
                     get("section1", "name1", "default", 0, 0, "")}},
        ProfileCase{"R17", kSection1, {get("section1", "notakey", "default", 4, 3, "def")}},
        ProfileCase{"R18",
                    std::nullopt,
                    {put("s", "k", std::string(3000, 'x'), 1), get("s", "k", "", 2048, 2047, std::string(2047, 'x'))}},
        ProfileCase{"R19",
                    std::nullopt,
                    {put("App", "key", std::string(65000, 'a'), 1),
                     get("App", "key", "", 65002, 65000, std::string(65000, 'a'))}},
        ProfileCase{"W01", std::nullopt, {put("App", "key", "string", 1, "[App]\r\nkey=string\r\n")}},
        ProfileCase{"W02",
                    std::nullopt,
                    {put("App1", "key1", "string1", 1), put("App1", "key2", "string2", 1),
                     put("App1", "key3", "string3", 1), put("App2", "key4", "string4", 1),
                     put("App3", "key5", "string5", 1,
                         "[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\n[App2]\r\nkey4=string4\r\n"
                         "[App3]\r\nkey5=string5\r\n")}},
        ProfileCase{
            "W03", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n", {put("a", "z", "3", 1, "[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n")}},
        ProfileCase{"W04",
                    "[Sec]\r\nKey=1\r\n",
                    {put("SEC", "KEY", "2", 1, "[Sec]\r\nKey=2\r\n"),
                     put("sec", "NewKey", "3", 1, "[Sec]\r\nKey=2\r\nNewKey=3\r\n")}},
        ProfileCase{"W05",
                    std::nullopt,
                    {put("App", "key", "", 1, "[App]\r\nkey=\r\n"), get("App", "key", "default", 64, 0, "")}},
        ProfileCase{"W06",
                    "[App1]\r\nkey1=string1\r\nkey2=string2\r\n[App2]\r\nkey4=string4\r\n",
                    {put("App1", "key2", std::nullopt, 1, "[App1]\r\nkey1=string1\r\n[App2]\r\nkey4=string4\r\n"),
                     put("App1", "key2", std::nullopt, 1, "[App1]\r\nkey1=string1\r\n[App2]\r\nkey4=string4\r\n")}},
        ProfileCase{"W07",
                    "[App1]\r\nkey1=string1\r\n[App2]\r\nkey4=string4\r\n[App3]\r\nkey5=string5\r\n",
                    {put("App1", nullptr, "string1", 1, "[App2]\r\nkey4=string4\r\n[App3]\r\nkey5=string5\r\n"),
                     put("App2", nullptr, std::nullopt, 1, "[App3]\r\nkey5=string5\r\n"),
                     put("App3", "key5", std::nullopt, 1, "[App3]\r\n")}},
        ProfileCase{"W08", std::nullopt, {put(nullptr, "key", "string", 0)}, true},
        ProfileCase{"W12", "[s]\r\nk=v\r\n", {put(nullptr, nullptr, std::nullopt, 0, "[s]\r\nk=v\r\n")}},
        ProfileCase{"W13",
                    std::nullopt,
                    {put("s", "k", "  v  ", 1), get("s", "k", "", 64, 1, "v"), put("s", "k2", "\"  q  \"", 1),
                     get("s", "k2", "", 64, 5, "  q  ")}},
        ProfileCase{"W14",
                    std::nullopt,
                    {put("s", "k", "a\r\nb=2", 1), get("s", "k", "", 64, 1, "a"), get("s", "b", "", 64, 1, "2")}},
        ProfileCase{
            "W15", std::nullopt, {put("s", "a=b", "v", 1, "[s]\r\na=b=v\r\n"), get("s", "a", "", 64, 3, "b=v")}},
        ProfileCase{"W16",
                    std::nullopt,
                    {put("s", "k", "caf\xE9 \x80 \x81 \xC3\xA9", 1, "[s]\r\nk=caf\xE9 \x80 \x81 \xC3\xA9\r\n"),
                     get("S", "K", "", 64, 11, "caf\xE9 \x80 \x81 \xC3\xA9")}},
        ProfileCase{
            "W17",
            kBom + utf16le("[s]\r\nk=v\r\n"),
            {get("s", "k", "", 64, 1, "v"), put("s", "n", "\xE9", 1, kBom + utf16le("[s]\r\nk=v\r\nn=\xE9\r\n"))}},
        ProfileCase{"W18", kBom, {put("s", "k", "v", 1, kBom + utf16le("[s]\r\nk=v\r\n"))}},
        ProfileCase{"W19", "[a]\r\nx=1", {put("b", "y", "2", 1, "[a]\r\nx=1\r\n[b]\r\ny=2\r\n")}},
        // Choices where Windows and Wine part or Windows is not established.
        ProfileCase{
            "X1Utf8MarkIsOrdinaryBytes",
            "\xEF\xBB\xBF[s]\r\nk=v\r\n",
            {get("s", "k", "def", 64, 3, "def"), put("s", "k", "w", 1, "\xEF\xBB\xBF[s]\r\nk=v\r\n[s]\r\nk=w\r\n")}},
        ProfileCase{"X2BytesBeforeFirstSectionKept",
                    "Data \0 before \0 first \0 section"s,
                    {put("section1", "key1", "string1", 1,
                         "Data \0 before \0 first \0 section\r\n[section1]\r\nkey1=string1\r\n"s)}},
        ProfileCase{"X3OnlyChangedLineRewritten",
                    "; comment\r\n[a]\r\n  x  =  1  \r\n\r\n; c2\r\n[b]\r\ny=2",
                    {put("a", "x", "9", 1, "; comment\r\n[a]\r\nx=9\r\n\r\n; c2\r\n[b]\r\ny=2")}},
        ProfileCase{"X4DeletesCreateNoFile",
                    std::nullopt,
                    {put("App", "key", std::nullopt, 1), put("App", nullptr, std::nullopt, 1)},
                    true},
        ProfileCase{"X6OnlyAsciiLettersFold",
                    "[\xC9t\xE9]\r\n\xC9"
                    "cole=1\r\n",
                    {get("\xE9t\xE9",
                         "\xE9"
                         "cole",
                         "", 64, 0, ""),
                     get("\xC9t\xE9",
                         "\xC9"
                         "COLE",
                         "", 64, 1, "1")}},
        ProfileCase{"X11EmptyKeyIsNotFound", "[s]\r\n=v\r\n", {get("s", "", "def", 64, 3, "def")}},
        ProfileCase{"NewKeyAfterLastNonBlankLine",
                    "[a]\r\nx=1\r\n; note\r\n\r\n\r\n[b]\r\ny=2\r\n",
                    {put("a", "z", "3", 1, "[a]\r\nx=1\r\n; note\r\nz=3\r\n\r\n\r\n[b]\r\ny=2\r\n")}},
        ProfileCase{"NewKeyKeepsLfLineEnds",
                    "[a]\nx=1\n[b]\ny=2\n",
                    {put("a", "z", "3", 1, "[a]\nx=1\nz=3\r\n[b]\ny=2\n"),
                     put("b", "y", "4", 1, "[a]\nx=1\nz=3\r\n[b]\ny=4\n")}},
        ProfileCase{
            "NewKeyInLastSectionWithoutLineEnd", "[a]\r\nx=1", {put("a", "y", "2", 1, "[a]\r\nx=1\r\ny=2\r\n")}},
        ProfileCase{
            "NewKeyUnderBareHeader",
            "[a]\r\n[b]\r\n",
            {put("b", "k", "v", 1, "[a]\r\n[b]\r\nk=v\r\n"), put("a", "k", "v", 1, "[a]\r\nk=v\r\n[b]\r\nk=v\r\n")}},
        ProfileCase{"ChangedLineLosesItsSpacing", "[s]\r\n k = v \r\n", {put("s", "k", "v", 1, "[s]\r\nk=v\r\n")}},
        ProfileCase{
            "LineWithoutEqualsGainsValue", "[s]\r\nname3\r\n", {put("s", "name3", "v", 1, "[s]\r\nname3=v\r\n")}},
        ProfileCase{"CommentNeverMatches", "[s]\r\n;k=1\r\n", {put("s", ";k", "2", 1, "[s]\r\n;k=1\r\n;k=2\r\n")}},
        ProfileCase{"Utf16UnrepresentableReadsAsQuestionMark",
                    kBom + "[\0s\0]\0\r\0\n\0k\0=\0\x42\x01\r\0\n\0o\0=\0\x42\x01"s,
                    {get("s", "k", "", 64, 1, "?"),
                     put("s", "n", "1", 1,
                         kBom + "[\0s\0]\0\r\0\n\0k\0=\0\x42\x01\r\0\n\0o\0=\0\x42\x01"s + utf16le("\r\nn=1\r\n"))}},
        ProfileCase{"ListSections", "[a]\r\nx=1\r\n[ b ]\r\n", {get(nullptr, nullptr, "", 64, 4, "a\0b\0"s)}},
        ProfileCase{"EmptyKeyWriteRefused", "[s]\r\nk=v\r\n", {put("s", "", "x", 0, "[s]\r\nk=v\r\n")}}),
    [](const testing::TestParamInfo<ProfileCase> &p) { return std::string(p.param.id); });

// --- rows with other file names, and changes between reads ---

class ProfileFiles : public testing::Test
{
protected:
    // Must be declared before drive, whose initialiser calls it: members are built in the order of
    // their declaration.
    TempWorld world;
    fs::path drive = world.mapDrive('E');

    // Reads with a 64-byte buffer, so a value longer than 63 characters would come back cut. The
    // string is built from the returned count, which makes a wrong count show up as a wrong text.
    static std::string read(const char *section, const char *key, const char *def, const char *file)
    {
        char buffer[64];
        DWORD r = GetPrivateProfileStringA(section, key, def, buffer, sizeof buffer, file);
        return std::string(buffer, r);
    }
};

TEST_F(ProfileFiles, R20EveryReadSeesTheDisk)
{
    fs::path native = drive / "r20.ini";
    TempWorld::writeFile(native, "[Test]\nProfileInt=123\n");
    EXPECT_EQ(read("Test", "ProfileInt", "", "E:\\r20.ini"), "123");
    // Changes the file without the profile functions knowing, which a cached copy would miss. 123
    // and 124 have the same length, so comparing file sizes would not reveal the change either.
    TempWorld::writeFile(native, "[Test]\nProfileInt=124\n");
    EXPECT_EQ(read("Test", "ProfileInt", "", "E:\\r20.ini"), "124");
    fs::remove(native);
    EXPECT_EQ(read("Test", "ProfileInt", "421", "E:\\r20.ini"), "421");
}

TEST_F(ProfileFiles, W09MissingFolderFails)
{
    errno = 0;
    // The path has a folder part but no drive, so it is looked up from the working folder. A write
    // may create the file but not the folder around it; the exists checks confirm that for this
    // path and for the one on drive E.
    EXPECT_EQ(WritePrivateProfileStringA("s", "k", "v", "nodir\\x.ini"), 0);
    EXPECT_EQ(read("s", "k", "def", "nodir\\x.ini"), "def");
    EXPECT_FALSE(fs::exists(fs::current_path() / "nodir"));
    EXPECT_EQ(WritePrivateProfileStringA("s", "k", "v", "E:\\nodir\\x.ini"), 0);
    EXPECT_FALSE(fs::exists(drive / "nodir"));
}

TEST_F(ProfileFiles, W10EmptyFileName)
{
    EXPECT_EQ(WritePrivateProfileStringA("App", "key", "string", ""), 0);
    EXPECT_EQ(read("App", "key", "default", ""), "default");
}

#ifndef _WIN32 // Linux only: a bare name lives in the Windows directory of the drive table
TEST_F(ProfileFiles, W11BareNameLivesInWindowsDirectory)
{
    // A decoy in the working folder: the bare-name read further down would return "v" if it looked
    // here, and has to give the default instead. The same file spelled with ".\\" does give "v".
    TempWorld::writeFile(fs::current_path() / "w11b.ini", "[s]\r\nk=v\r\n");
    EXPECT_NE(WritePrivateProfileStringA("App", "key", "string", "w11.ini"), 0);
    EXPECT_EQ(TempWorld::readFile(world.windowsDir() / "w11.ini"), "[App]\r\nkey=string\r\n");
    EXPECT_FALSE(fs::exists(fs::current_path() / "w11.ini"));
    EXPECT_EQ(read("s", "k", "default", "w11b.ini"), "default");
    EXPECT_EQ(read("App", "key", "", "w11.ini"), "string");
    // A name with a folder part is an ordinary path from the working folder.
    EXPECT_EQ(read("s", "k", "default", ".\\w11b.ini"), "v");
}
#endif

#ifndef _WIN32 // Linux only: the Windows directory of the drive table, permission bits and links
TEST_F(ProfileFiles, BareNameWriteCreatesWindowsDirectory)
{
    // The test does not create these folders, so the write has to make them, along with melodrop
    // below them. This differs from an ordinary path, where a missing folder makes the write fail
    // (W09).
    fs::path config = world.root() / "neu" / "conf";
    // Set after the fixture has built its world, so a Windows directory remembered from then would
    // put the file in the wrong place.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1); // TempWorld restores it
    EXPECT_NE(WritePrivateProfileStringA("iTunes", "Path", "C:\\x.xml", "melodrop.ini"), 0);
    EXPECT_EQ(TempWorld::readFile(config / "melodrop" / "melodrop.ini"), "[iTunes]\r\nPath=C:\\x.xml\r\n");
}
#endif

TEST_F(ProfileFiles, UnmappedDriveFailsAndReadsDefault)
{
    // The fixture maps E but not Q. A letter without a mapping behaves like a missing folder: 0
    // for the write, the default for the read.
    EXPECT_EQ(WritePrivateProfileStringA("s", "k", "v", "Q:\\melodrop.ini"), 0);
    EXPECT_EQ(read("s", "k", "d", "Q:\\melodrop.ini"), "d");
}

#ifndef _WIN32 // Linux only: the Windows directory of the drive table, permission bits and links
TEST_F(ProfileFiles, RefusedWriteLeavesFileAsItWas)
{
    fs::path folder = drive / "ro";
    TempWorld::writeFile(folder / "x.ini", "[s]\r\nk=alt\r\n");
    if (geteuid() == 0) {
        // Permissions do not stop root; a file whose folder is gone is refused the same way.
        EXPECT_EQ(WritePrivateProfileStringA("s", "k", "neu", "E:\\ro\\gone\\x.ini"), 0);
        EXPECT_EQ(WritePrivateProfileStringA("s", "k", "neu", "R:\\x.ini"), 0);
    } else {
        // Read and search rights without write: x.ini itself keeps its mode, but no new entry can
        // be made beside it, so there can be no temporary file to rename over it. A changed value
        // and a new section must both be refused.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(WritePrivateProfileStringA("s", "k", "neu", "E:\\ro\\x.ini"), 0);
        EXPECT_EQ(WritePrivateProfileStringA("t", "k", "neu", "E:\\ro\\x.ini"), 0);
        // Reached even when the checks above fail, since EXPECT does not end the test. Without the
        // write permission the folder's content could not be removed later.
        fs::permissions(folder, fs::perms::owner_all);
    }
    // The whole folder as one text: the file x.ini with 12 bytes, 5 for the header line and 7 for
    // k=alt, line ends included. A temporary file left behind would add an entry and break the
    // comparison.
    EXPECT_EQ(TempWorld::snapshot(folder), "f x.ini 12 [s]\\r\\nk=alt\\r\\n\n");
}
#endif

#ifndef _WIN32 // Linux only: the Windows directory of the drive table, permission bits and links
// A file without any write permission bit stands for the read-only
// attribute: every change is refused, for root too, and the file is never
// replaced behind its mode by the rename into place. Also through a link.
TEST_F(ProfileFiles, AReadOnlyFileIsRefusedAndNeverReplaced)
{
    const fs::path file = drive / "ro.ini";
    TempWorld::writeFile(file, "[s]\r\nk=alt\r\n");
    fs::create_symlink(file, drive / "ro-link.ini");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto mode = fs::status(file).permissions();
    struct stat before
    {
    };
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    // One row for each kind of change. Writing the same value is refused too, although the bytes
    // would not differ, and a null value is a delete.
    struct Row
    {
        const char *name;
        const char *section;
        const char *key;
        const char *value;
        const char *fileName;
    } rows[] = {
        {"changed value", "s", "k", "neu", "E:\\ro.ini"}, {"same value", "s", "k", "alt", "E:\\ro.ini"},
        {"new key", "s", "k2", "neu", "E:\\ro.ini"},      {"new section", "t", "k", "neu", "E:\\ro.ini"},
        {"delete key", "s", "k", nullptr, "E:\\ro.ini"},  {"through a link", "s", "k", "neu", "E:\\ro-link.ini"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, or an EACCES left by the row before could satisfy the check below.
        errno = 0;
        EXPECT_EQ(WritePrivateProfileStringA(row.section, row.key, row.value, row.fileName), 0);
        EXPECT_EQ(errno, EACCES);
    }
    EXPECT_EQ(TempWorld::readFile(file), "[s]\r\nk=alt\r\n");
    struct stat after
    {
    };
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // A rename into place would bring a new inode even if content and mode had been copied
    // faithfully, so this check is the one that tells a refusal from a replacement.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(fs::status(file).permissions(), mode);
    EXPECT_EQ(read("s", "k", "", "E:\\ro.ini"), "alt") << "reads still work";

    // The counter-check: with the owner's write bit added and the read bits kept, the same write
    // goes through, so the refusals above came from the mode.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_NE(WritePrivateProfileStringA("s", "k", "neu", "E:\\ro.ini"), 0);
    EXPECT_EQ(TempWorld::readFile(file), "[s]\r\nk=neu\r\n");
}
#endif

#ifndef _WIN32 // Linux only: the Windows directory of the drive table, permission bits and links
TEST_F(ProfileFiles, WriteKeepsFileModeAndLink)
{
    fs::path real = drive / "real.ini";
    TempWorld::writeFile(real, "[s]\r\nk=1\r\n");
    // This is 0640, which differs from the 0600 of a file made by mkstemp and from the 0644 of a
    // new file under umask 022, so a mode that was not carried over shows up.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, drive / "link.ini");
    // The new value must land in real.ini. A rename onto link.ini would turn the link into a plain
    // file and leave the old value in its target; the next two checks catch that.
    EXPECT_NE(WritePrivateProfileStringA("s", "k", "2", "E:\\link.ini"), 0);
    EXPECT_TRUE(fs::is_symlink(drive / "link.ini"));
    EXPECT_EQ(TempWorld::readFile(real), "[s]\r\nk=2\r\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}
#endif

} // namespace
