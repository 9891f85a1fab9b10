/*
 * Maps error numbers to codes and codes to German messages. An errno becomes a Windows code in
 * windowsCodeFromErrno, ioCodeFromErrno adjusts that for text files, and EInOutError looks its
 * message up from the code when constructed. At the other end, currentErrorMessage gets the text
 * back out of a caught exception.
 */
#include "winapi/errors.h"

#include "winapi/errorcodes.h"

#include "texts.h"

#include <cerrno>

EInOutError::EInOutError(int code) : EMelodropError(ioErrorMessage(code)), m_code(code)
{ }

EConvertError::EConvertError(const std::string &text) : EMelodropError(texts::format(texts::ConvertError, text))
{ }

ESettingsWriteError::ESettingsWriteError(const std::string &fileName)
    : EMelodropError(texts::format(texts::SettingsWriteError, fileName))
{ }

// Takes Windows and runtime codes in one number range. A code without a case of its own still gets
// a message, with its number in it.
std::string ioErrorMessage(int code)
{
    switch (code) {
    case wincode::FileNotFound:
        return texts::IoFileNotFound;
    case wincode::PathNotFound:
        return texts::IoInvalidFileName;
    case wincode::TooManyOpenFiles:
        return texts::IoTooManyOpenFiles;
    case wincode::AccessDenied:
        return texts::IoAccessDenied;
    case static_cast<int>(RuntimeIoCode::ReadBeyondEnd):
        return texts::IoReadBeyondEnd;
    case static_cast<int>(RuntimeIoCode::DiskFull):
        return texts::IoDiskFull;
    case static_cast<int>(RuntimeIoCode::InvalidNumericInput):
        return texts::IoInvalidNumericInput;
    default:
        return texts::format(texts::IoOther, code);
    }
}

int windowsCodeFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return wincode::FileNotFound;
    case ENOTDIR:
        return wincode::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return wincode::AccessDenied;
    case EMFILE:
    case ENFILE:
        return wincode::TooManyOpenFiles;
    case ENOSPC:
#ifdef EDQUOT
    // Not every platform defines this errno, hence the guard; an exhausted quota counts as a full
    // disk.
    case EDQUOT:
#endif
        return wincode::DiskFull;
    case EEXIST:
        return wincode::FileExists;
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return wincode::SharingViolation;
    case ENAMETOOLONG:
        return wincode::FileNameTooLong;
    case ENODEV:
    case ENXIO:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return wincode::NotReady;
    case EINVAL:
        return wincode::InvalidParameter;
    case ENOMEM:
        return wincode::NotEnoughMemory;
    default:
        return wincode::GeneralFailure; // EIO and everything without a closer match
    }
}

void raiseInOutError(int code)
{
    throw EInOutError(code);
}

void raiseInOutError(RuntimeIoCode code)
{
    throw EInOutError(code);
}

// ENOSPC, for example, becomes 112 and then 101, the full-disk code ioErrorMessage has a text for.
int ioCodeFromErrno(int err)
{
    const int code = windowsCodeFromErrno(err);
    // The runtime reports a full disk by its own code.
    return wincode::isDiskFull(code) ? static_cast<int>(RuntimeIoCode::DiskFull) : code;
}

// Compared as unsigned bytes, since an umlaut such as 0xFC would be negative in a signed char and
// lose its full stop. A message ending in "!" or ")" stays as it is, both sorting before the full
// stop.
std::string errorBoxText(const std::string &message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

// Rethrows the current exception to learn its type, so a call with none in flight ends the program
// through std::terminate. EMelodropError must be caught first, because it is itself a
// std::exception.
std::string currentErrorMessage()
{
    try {
        throw;
    } catch (const EMelodropError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return texts::UnknownError;
    }
}
