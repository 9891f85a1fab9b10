#include "platform/errors.h"

#include "texts.h"

#include <cerrno>

EInOutError::EInOutError(int code) : EMelodropError(ioErrorMessage(code)), m_code(code) {}

EConvertError::EConvertError(const std::string &text) : EMelodropError(texts::format(texts::ConvertError, text)) {}

ESettingsWriteError::ESettingsWriteError(const std::string &fileName)
    : EMelodropError(texts::format(texts::SettingsWriteError, fileName))
{
}

std::string ioErrorMessage(int code)
{
    switch (code) {
    case 2:
        return texts::IoFileNotFound;
    case 3:
        return texts::IoInvalidFileName;
    case 4:
        return texts::IoTooManyOpenFiles;
    case 5:
        return texts::IoAccessDenied;
    case 100:
        return texts::IoReadBeyondEnd;
    case 101:
        return texts::IoDiskFull;
    case 106:
        return texts::IoInvalidNumericInput;
    default:
        return texts::format(texts::IoOther, code);
    }
}

int windowsCodeFromErrno(int err)
{
    switch (err) {
    case ENOENT:
        return 2; // file not found
    case ENOTDIR:
        return 3; // path not found
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5; // access denied
    case EMFILE:
    case ENFILE:
        return 4; // too many open files
    case ENOSPC:
    case EDQUOT:
        return 101; // disk full, as the runtime reports it
    case EEXIST:
        return 80; // file exists
    case EBUSY:
    case ETXTBSY:
        return 32; // sharing violation
    case ENAMETOOLONG:
        return 206; // file name too long
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return 21; // device not ready
    case EINVAL:
        return 87; // invalid parameter
    case ENOMEM:
        return 8; // not enough memory
    default:
        return 31; // general failure (EIO and everything without a closer match)
    }
}

void raiseInOutError(int code)
{
    throw EInOutError(code);
}

std::string errorBoxText(const std::string &message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}
