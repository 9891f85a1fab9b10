/*
 * Keeps one Windows error code per thread, set from errno or directly.
 */
#include "winapi/linux/lasterror.h"

#include "winapi/errorcodes.h"
#include "winapi/errors.h"
#include "winapi/fileapi.h"

#include <cerrno>

namespace {

// keepingLastError stores nothing on success, so an older code stays until replaced.
thread_local DWORD lastError = 0;

} // namespace

void keepErrnoAsLastError()
{
    lastError = errno == ECANCELED ? static_cast<DWORD>(wincode::RequestAborted)
                                   : static_cast<DWORD>(windowsCodeFromErrno(errno));
}

DWORD winapi::GetLastError()
{
    return lastError;
}

void winapi::SetLastError(DWORD code)
{
    lastError = code;
}
