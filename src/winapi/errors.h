#pragma once
// The error family raised by the runtime emulation (text files, integer
// conversion, settings writes). Every message is Windows-1252 text, exactly as
// the error box shows it (before the full-stop rule is applied).
#include <stdexcept>
#include <string>

class EMelodropError : public std::runtime_error
{
public:
    explicit EMelodropError(const std::string &message) : std::runtime_error(message) { }
    // The message in Windows-1252.
    std::string message() const { return what(); }
};

enum class RuntimeIoCode : int;

// An input/output error of the runtime's text files, carrying a Windows error
// code or one of the runtime's own (100-106).
class EInOutError : public EMelodropError
{
public:
    explicit EInOutError(int code);
    explicit EInOutError(RuntimeIoCode code) : EInOutError(static_cast<int>(code)) { }
    int code() const { return m_code; }

private:
    int m_code;
};

// "'%s' ist kein gültiger Integerwert"
class EConvertError : public EMelodropError
{
public:
    explicit EConvertError(const std::string &text);
};

// "In %s kann nicht geschrieben werden"
class ESettingsWriteError : public EMelodropError
{
public:
    explicit ESettingsWriteError(const std::string &fileName);
};

// A stop of the sync run with a message of its own ("... ist keine iTunes-Mediathek",
// "Playliste ... nicht gefunden", "... enthält keine Playlisten").
class ESyncError : public EMelodropError
{
public:
    using EMelodropError::EMelodropError;
};

// A command that cannot run as things stand (no player, no library file, no
// playlist, an answer that is no drive letter); the message says what to do.
class ECommandRefused : public EMelodropError
{
public:
    using EMelodropError::EMelodropError;
};

// The German message for a Windows error code ("Datei nicht gefunden", ..., "E/A-Fehler %d").
std::string ioErrorMessage(int code);

// The Windows error code that an errno value stands for. Never returns the raw errno.
int windowsCodeFromErrno(int err);
// The code a text file's input/output error carries for an errno: the
// runtime's own for a full disk, the Windows code otherwise.
int ioCodeFromErrno(int err);

[[noreturn]] void raiseInOutError(int code);
[[noreturn]] void raiseInOutError(RuntimeIoCode code);

// The text of the standard error box: the message, with a full stop appended
// when its last character sorts after '.' (byte order).
std::string errorBoxText(const std::string &message);

// Inside a catch block: the message of the error in flight, as the standard
// error box shows it. An error that is not one of the tool's own (out of
// memory, a library's failure) gives its what(), any other a fixed text.
std::string currentErrorMessage();
