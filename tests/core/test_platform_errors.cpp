/*
 * Checks the way from a failed call to the text a user reads. An errno value becomes a Windows
 * code, the code becomes an exception with a German message, and a message gets its full stop for
 * the error box. Each of these steps has a table of cases run by one parameterised test, and plain
 * tests cover what crosses steps, such as a full disk, which has one code for text files and
 * another for file calls. Expected texts are Windows-1252 bytes, so an umlaut is a single hex
 * escape.
 */
#include "winapi/errorcodes.h"
#include "winapi/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct ErrnoCase
{
    const char *name;
    int err;
    int code;
};

class ErrnoMapping : public testing::TestWithParam<ErrnoCase>
{
};

TEST_P(ErrnoMapping, GivesWindowsCode)
{
    // Several errno values share a code: EACCES, EPERM, EROFS and EISDIR become 5. The errno can
    // therefore not be worked out again from the code.
    EXPECT_EQ(windowsCodeFromErrno(GetParam().err), GetParam().code);
}

// Codes Linux has and Windows' C runtime has not are checked where they exist.
const ErrnoCase kErrnoCases[] = {
#ifdef EDQUOT
    ErrnoCase{"EDQUOT", EDQUOT, 112},
#endif
#ifdef ENOMEDIUM
    ErrnoCase{"ENOMEDIUM", ENOMEDIUM, 21},
#endif
    ErrnoCase{"ENOENT", ENOENT, 2}, ErrnoCase{"ENOTDIR", ENOTDIR, 3}, ErrnoCase{"EACCES", EACCES, 5},
    ErrnoCase{"EPERM", EPERM, 5}, ErrnoCase{"EROFS", EROFS, 5}, ErrnoCase{"EISDIR", EISDIR, 5},
    ErrnoCase{"EMFILE", EMFILE, 4}, ErrnoCase{"ENFILE", ENFILE, 4}, ErrnoCase{"ENOSPC", ENOSPC, 112},
    ErrnoCase{"EEXIST", EEXIST, 80}, ErrnoCase{"EBUSY", EBUSY, 32}, ErrnoCase{"ETXTBSY", ETXTBSY, 32},
    ErrnoCase{"ENAMETOOLONG", ENAMETOOLONG, 206}, ErrnoCase{"ENODEV", ENODEV, 21}, ErrnoCase{"ENXIO", ENXIO, 21},
    ErrnoCase{"EINVAL", EINVAL, 87}, ErrnoCase{"ENOMEM", ENOMEM, 8}, ErrnoCase{"EIO", EIO, 31},
    // Anything without a match is a general failure, never the raw errno.
    ErrnoCase{"ELOOP", ELOOP, 31}, ErrnoCase{"ECONNRESET", ECONNRESET, 31}, ErrnoCase{"EAGAIN", EAGAIN, 31},
    ErrnoCase{"Zero", 0, 31}, ErrnoCase{"Unknown", 4711, 31}};

// A text file reports a full disk by the runtime's own code, as the runtime
// does; the file calls' last error is Windows' (ERROR_DISK_FULL).
TEST(IoCodeMapping, AFullDiskIsTheRuntimesCodeOnlyForTextFiles)
{
    // The table above maps the same ENOSPC to 112 for the file calls. Here it must be 101, while
    // ENOENT and EACCES keep the numbers 2 and 5 they have there.
    EXPECT_EQ(ioCodeFromErrno(ENOSPC), 101);
    EXPECT_EQ(ioCodeFromErrno(ENOENT), 2);
    EXPECT_EQ(ioCodeFromErrno(EACCES), 5);
    EXPECT_EQ(EInOutError(RuntimeIoCode::DiskFull).message(), "Zu wenig Speicherplatz");
    EXPECT_EQ(EInOutError(RuntimeIoCode::DiskFull).code(), 101);
}

// ValuesIn takes the array whole, since the number of rows depends on which errno names the
// platform defines.
INSTANTIATE_TEST_SUITE_P(Platform, ErrnoMapping, testing::ValuesIn(kErrnoCases),
                         [](const testing::TestParamInfo<ErrnoCase> &p) { return std::string(p.param.name); });

struct MessageCase
{
    const char *name;
    int code;
    const char *message;
};

class IoMessages : public testing::TestWithParam<MessageCase>
{
};

TEST_P(IoMessages, ExceptionCarriesCodeAndGermanText)
{
    EXPECT_EQ(ioErrorMessage(GetParam().code), GetParam().message);
    EInOutError error(GetParam().code);
    EXPECT_EQ(error.code(), GetParam().code);
    EXPECT_EQ(error.message(), GetParam().message);
    // what() returns a char pointer, so EXPECT_EQ would compare addresses instead of text.
    EXPECT_STREQ(error.what(), GetParam().message);
}

// Codes without a text of their own fall back to E/A-Fehler and the number, as 31 and 103 do. The
// word with \xF6 is split into two literals because a hex escape takes in the hex digits that
// follow, and the f would become part of it.
INSTANTIATE_TEST_SUITE_P(Platform, IoMessages,
                         testing::Values(MessageCase{"FileNotFound", 2, "Datei nicht gefunden"},
                                         MessageCase{"InvalidName", 3, "Ung\xFCltiger Dateiname"},
                                         MessageCase{"TooManyFiles", 4,
                                                     "Zu viele ge\xF6"
                                                     "ffnete Dateien"},
                                         MessageCase{"AccessDenied", 5, "Dateizugriff verweigert"},
                                         MessageCase{"ReadBeyondEnd", 100, "Versuch hinter dem Dateiende zu lesen"},
                                         MessageCase{"DiskFull", 101, "Zu wenig Speicherplatz"},
                                         MessageCase{"NumericInput", 106, "Ung\xFCltige numerische Eingabe"},
                                         MessageCase{"General", 31, "E/A-Fehler 31"},
                                         MessageCase{"NotOpen", 103, "E/A-Fehler 103"},
                                         MessageCase{"Sharing", 32, "E/A-Fehler 32"},
                                         MessageCase{"InvalidFunction", 1, "E/A-Fehler 1"}),
                         [](const testing::TestParamInfo<MessageCase> &p) { return std::string(p.param.name); });

TEST(PlatformErrors, UnknownErrnoEndsAsGeneralFailureMessage)
{
    // ECHILD is not in the table of cases and stands for an unmapped errno. It goes to 31, which
    // has no text of its own, so the message shows 31 and not the errno.
    int code = windowsCodeFromErrno(ECHILD);
    EXPECT_EQ(code, 31);
    EXPECT_EQ(EInOutError(code).message(), "E/A-Fehler 31");
}

TEST(PlatformErrors, RaiseThrowsInOutErrorWithCode)
{
    try {
        raiseInOutError(5);
        FAIL() << "no exception";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_EQ(e.message(), "Dateizugriff verweigert");
    }
}

TEST(PlatformErrors, ConvertAndSettingsMessagesInsertTextVerbatim)
{
    EXPECT_EQ(EConvertError("12a").message(), "'12a' ist kein g\xFCltiger Integerwert");
    // A '%' in the inserted text must not be taken as a format directive.
    EXPECT_EQ(EConvertError("%s%d").message(), "'%s%d' ist kein g\xFCltiger Integerwert");
    EXPECT_EQ(ESettingsWriteError("E:\\melodrop.ini").message(), "In E:\\melodrop.ini kann nicht geschrieben werden");
    EXPECT_EQ(ESettingsWriteError("melodrop.ini").message(), "In melodrop.ini kann nicht geschrieben werden");
}

TEST(PlatformErrors, AllRuntimeErrorsShareOneBase)
{
    // A caller that catches EMelodropError gets each of these four; a new error type has to derive
    // from it to be caught there too.
    EXPECT_THROW(throw EConvertError("x"), EMelodropError);
    EXPECT_THROW(throw ESettingsWriteError("x"), EMelodropError);
    EXPECT_THROW(throw EInOutError(2), EMelodropError);
    EXPECT_THROW(throw ESyncError("x"), EMelodropError);
}

struct StopCase
{
    const char *name;
    std::string message;
    std::string shown;
};

class ErrorBoxFullStop : public testing::TestWithParam<StopCase>
{
};

TEST_P(ErrorBoxFullStop, AppendsWhenLastByteSortsAfterDot)
{
    // A full stop is added when the last byte, read as unsigned, is greater than 0x2E, the dot
    // itself. So / (0x2F) gets one, while the comma (0x2C), the blank (0x20) and the apostrophe
    // (0x27) do not. Read as signed, the closing quote 0x93 would be -109 and go without. An empty
    // text has no last byte and stays empty.
    EXPECT_EQ(errorBoxText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, ErrorBoxFullStop,
    testing::Values(StopCase{"Empty", "", ""}, StopCase{"Letter", "Datei nicht gefunden", "Datei nicht gefunden."},
                    StopCase{"Digit", "E/A-Fehler 31", "E/A-Fehler 31."}, StopCase{"EndsWithDot", "Ende.", "Ende."},
                    StopCase{"EndsWithSlash", "Pfad/", "Pfad/."}, // '/' comes right after '.'
                    StopCase{"EndsWithComma", "a,", "a,"},        // ',' comes before '.'
                    StopCase{"EndsWithBang", "Abgeschlossen!", "Abgeschlossen!"},
                    StopCase{"EndsWithBlank", "Text ", "Text "},
                    StopCase{"EndsWithQuote", "Playliste \x84x\x93", "Playliste \x84x\x93."}, // high byte, unsigned
                    StopCase{"EndsWithEllipsis", "\x85", "\x85."},
                    StopCase{"EndsWithUmlaut", "gr\xFC\xDF", "gr\xFC\xDF."},
                    StopCase{"EndsWithApostrophe", "'x'", "'x'"},
                    StopCase{"ConvertMessage", "'abc' ist kein g\xFCltiger Integerwert",
                             "'abc' ist kein g\xFCltiger Integerwert."}),
    [](const testing::TestParamInfo<StopCase> &p) { return std::string(p.param.name); });

} // namespace
