// The file calls on Windows: the system's own, around a temporary file for
// every copy so that no partial file ever stands under a copy's name.
#include "winapi/windows/win32.h"

#include "winapi/copynames.h"
#include "winapi/faults.h"
#include "winapi/files.h"

namespace {

// The system's progress routine of a copy: stops it once the flag is set.
DWORD CALLBACK copyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE, HANDLE,
                            LPVOID data)
{
    const auto *cancel = static_cast<const std::atomic<bool> *>(data);
    return cancel && cancel->load() ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}

// The folder part of a Windows path with its closing separator; empty for a
// bare name.
std::string folderOf(const std::string &windowsPath)
{
    const std::size_t separator = windowsPath.find_last_of("\\/");
    if (separator == std::string::npos)
        return windowsPath.size() >= 2 && windowsPath[1] == ':' ? windowsPath.substr(0, 2) : std::string();
    return windowsPath.substr(0, separator + 1);
}

// Waits until the file's data is on the disk (FlushFileBuffers through a
// handle of its own).
bool flushFile(const char *windowsPath)
{
    HANDLE file = ::CreateFileW(widened(windowsPath).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const BOOL flushed = ::FlushFileBuffers(file);
    LastErrorKept kept;
    ::CloseHandle(file);
    return flushed != 0;
}

// The system's copy into one fresh temporary name beside the target; false
// with the system's code as the last error.
bool copyInto(const char *existingFileName, bool sourceIsUtf8, const std::string &temporary,
              const std::atomic<bool> *cancel)
{
    BOOL cancelled = FALSE;
    void *data = const_cast<std::atomic<bool> *>(cancel);
    return ::CopyFileExW(widened(existingFileName, sourceIsUtf8).c_str(), widened(temporary).c_str(), copyProgress,
                         data, &cancelled, COPY_FILE_FAIL_IF_EXISTS)
           != 0;
}

bool exists(const char *windowsPath)
{
    return ::GetFileAttributesW(widened(windowsPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The first half of a copy: the source's bytes and last-write time in a fresh
// temporary file beside the target; with flush, on the disk as well. On
// failure nothing is left behind and the last error tells why
// (ERROR_REQUEST_ABORTED: the cancel flag was set).
std::optional<PendingCopy> copyIntoTemporary(const char *existingFileName, const char *newFileName,
                                             const std::atomic<bool> *cancel, bool failIfExists, bool flush,
                                             bool sourceIsUtf8, bool lookFirst = true)
{
    if (!existingFileName || !newFileName) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    fileStep(FileStep::Copy, newFileName);
    if (failIfExists && lookFirst && exists(newFileName)) {
        ::SetLastError(ERROR_FILE_EXISTS);
        return std::nullopt;
    }
    if (cancel && cancel->load()) {
        ::SetLastError(ERROR_REQUEST_ABORTED);
        return std::nullopt;
    }
    const std::string folder = folderOf(newFileName);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string temporary = folder + copyTemporaryName();
        fileStep(FileStep::Create, temporary.c_str());
        if (!copyInto(existingFileName, sourceIsUtf8, temporary, cancel)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue; // the name is taken: another one
            // The system removes what it wrote; a copy cut off may leave it.
            LastErrorKept kept;
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
                ::DeleteFileW(widened(temporary).c_str());
            return std::nullopt;
        }
        // The copy takes the source's attributes; a read-only one could not
        // be replaced or deleted by a later run.
        const DWORD attributes = ::GetFileAttributesW(widened(temporary).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            ::SetFileAttributesW(widened(temporary).c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        // The system may finish a short copy without asking its progress
        // routine: a cancel that came meanwhile still drops the copy.
        if (cancel && cancel->load()) {
            ::DeleteFileW(widened(temporary).c_str());
            ::SetLastError(ERROR_REQUEST_ABORTED);
            return std::nullopt;
        }
        if (flush) {
            fileStep(FileStep::Sync, temporary.c_str());
            if (!flushFile(temporary.c_str())) {
                LastErrorKept kept;
                ::DeleteFileW(widened(temporary).c_str());
                return std::nullopt;
            }
        }
        return PendingCopy{temporary, newFileName, failIfExists};
    }
    return std::nullopt;
}

} // namespace

std::optional<PendingCopy> copyToTemporary(const char *existingFileName, const char *newFileName,
                                           const std::atomic<bool> *cancel, bool flush, bool sourceIsUtf8)
{
    // No look at the target first: the rename that places the copy refuses
    // a name that is taken, and the caller's plan found it free.
    return copyIntoTemporary(existingFileName, newFileName, cancel, true, flush, sourceIsUtf8, false);
}

bool placeCopy(const PendingCopy &copy)
{
    fileStep(FileStep::Rename, copy.target.c_str());
    const DWORD flags = copy.failIfExists ? 0 : MOVEFILE_REPLACE_EXISTING;
    if (::MoveFileExW(widened(copy.temporary).c_str(), widened(copy.target).c_str(), flags))
        return true;
    // A taken name fails as it fails CopyFileA with failIfExists.
    if (::GetLastError() == ERROR_ALREADY_EXISTS)
        ::SetLastError(ERROR_FILE_EXISTS);
    dropCopy(copy);
    return false;
}

void dropCopy(const PendingCopy &copy)
{
    LastErrorKept kept;
    fileStep(FileStep::Delete, copy.temporary.c_str());
    ::DeleteFileW(widened(copy.temporary).c_str());
}

winapi::BOOL copyFileCancellable(const char *existingFileName, const char *newFileName, const std::atomic<bool> *cancel,
                                 bool failIfExists, bool sourceIsUtf8)
{
    const std::optional<PendingCopy> copy = copyIntoTemporary(existingFileName, newFileName, cancel, failIfExists, true,
                                                              sourceIsUtf8);
    return copy && placeCopy(*copy) ? 1 : 0;
}

winapi::BOOL winapi::CopyFileA(const char *existingFileName, const char *newFileName, BOOL failIfExists)
{
    return copyFileCancellable(existingFileName, newFileName, nullptr, failIfExists != 0);
}

winapi::BOOL winapi::CreateDirectoryA(const char *pathName)
{
    fileStep(FileStep::Create, pathName);
    return ::CreateDirectoryW(widened(pathName ? pathName : "").c_str(), nullptr);
}

winapi::BOOL winapi::DeleteFileA(const char *fileName)
{
    fileStep(FileStep::Delete, fileName);
    return ::DeleteFileW(widened(fileName ? fileName : "").c_str());
}

winapi::BOOL winapi::MoveFileA(const char *existingFileName, const char *newFileName)
{
    return winapi::MoveFileExA(existingFileName, newFileName, 0);
}

winapi::BOOL winapi::MoveFileExA(const char *existingFileName, const char *newFileName, DWORD flags)
{
    if (!existingFileName || !newFileName) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The file's data reaches the disk before its new name does: a cut after
    // the rename never finds the name on a file that was not wholly written.
    // The system's write-through then puts the rename itself on the disk.
    if ((flags & MOVEFILE_WRITE_THROUGH) && !flushFile(existingFileName))
        return 0;
    fileStep(FileStep::Rename, newFileName);
    return ::MoveFileExW(widened(existingFileName).c_str(), widened(newFileName).c_str(), flags);
}

winapi::DWORD winapi::GetLastError()
{
    return ::GetLastError();
}

void winapi::SetLastError(DWORD code)
{
    ::SetLastError(code);
}
