// The profile functions' files on Windows. The text side is the project's
// own (winapi/profile.cpp), not the system's profile functions: those take an
// ANSI file in the system's code page, so on a Polish or Russian Windows a
// player's settings would read and be written otherwise than on a German one.
#include "winapi/windows/win32.h"

#include "winapi/faults.h"
#include "winapi/profilefile.h"

#include <atomic>

namespace {

std::wstring wide(const std::string &nativePath)
{
    return widened(nativePath, true);
}

std::string utf8Of(const std::wstring &text)
{
    std::string utf8;
    for (wchar_t unit : text)
        appendUtf8(utf8, static_cast<char16_t>(unit));
    return utf8;
}

// A fresh name beside the file for its new content.
std::wstring temporaryBeside(const std::wstring &path)
{
    static std::atomic<unsigned> counter{0};
    const std::size_t separator = path.find_last_of(L"\\/");
    const std::wstring folder = separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
    const std::wstring base = separator == std::wstring::npos ? path : path.substr(separator + 1);
    return folder + L"." + base + L"." + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
}

bool writeAll(HANDLE file, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t left = bytes.size() - done;
        const DWORD step = left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, step, &written, nullptr))
            return false;
        done += written;
    }
    return ::FlushFileBuffers(file) != 0;
}

} // namespace

std::optional<std::string> profilefile::nativePath(const char *fileName)
{
    if (!fileName || !*fileName)
        return std::nullopt;
    const std::string name = fileName;
    if (name.find_first_of("\\/:") != std::string::npos)
        return cp1252ToUtf8(name);
    // A bare name lives in the Windows directory, as with the system's own.
    wchar_t folder[MAX_PATH + 1] = L"";
    const UINT length = ::GetWindowsDirectoryW(folder, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return std::nullopt;
    return utf8Of(folder) + "\\" + cp1252ToUtf8(name);
}

profilefile::Load profilefile::load(const std::string &path, std::string &bytes)
{
    HANDLE file = ::CreateFileW(wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Load::Missing : Load::Failed;
    }
    bytes.clear();
    char chunk[1 << 15];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, chunk, sizeof chunk, &got, nullptr)) {
            LastErrorKept kept;
            ::CloseHandle(file);
            return Load::Failed;
        }
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    ::CloseHandle(file);
    return Load::Loaded;
}

bool profilefile::prepareWrite(const char *)
{
    // The Windows directory is there, and a drive's links are the system's
    // matter: nothing to prepare.
    return true;
}

bool profilefile::isReadOnly(const std::string &path)
{
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
        return false;
    ::SetLastError(ERROR_ACCESS_DENIED);
    return true;
}

bool profilefile::replace(const std::string &path, const std::string &bytes)
{
    const std::wstring target = wide(path);
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporaryBeside(target);
        fileStep(FileStep::Create, utf8Of(temporary).c_str());
        file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    if (file == INVALID_HANDLE_VALUE)
        return false;
    fileStep(FileStep::Write, utf8Of(temporary).c_str());
    bool ok = writeAll(file, bytes);
    {
        LastErrorKept kept;
        ok = ::CloseHandle(file) && ok;
    }
    if (ok) {
        // Write-through: the new name is on the disk when the call returns,
        // so a player pulled right after keeps the new file or the old one.
        fileStep(FileStep::Rename, path.c_str());
        ok = ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok) {
        LastErrorKept kept;
        ::DeleteFileW(temporary.c_str());
    }
    return ok;
}

void profilefile::fail(Failure failure)
{
    ::SetLastError(failure == Failure::FileNotFound   ? ERROR_FILE_NOT_FOUND
                   : failure == Failure::AccessDenied ? ERROR_ACCESS_DENIED
                                                      : ERROR_INVALID_PARAMETER);
}
