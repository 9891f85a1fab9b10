#pragma once
// The last error of the calls of the Windows API, one per thread
// (GetLastError, SetLastError in fileapi.h).

// Keeps the Windows code of the failure errno tells as this thread's last
// error, at once: errno would be overwritten by any libc call made between a
// failure and the caller's GetLastError (a close, a log line, an allocation).
void keepErrnoAsLastError();

// A call's result, its failure kept as the last error on the way.
template <typename Result> Result keepingLastError(Result result)
{
    if (!result)
        keepErrnoAsLastError();
    return result;
}
