#pragma once
// The system calls under the runtime's text files (textfile.h), one
// implementation per system. Every failure raises EInOutError with the
// Windows code. The handle is the C runtime's file number on Windows (opened
// in binary mode: the text file writes its own CR LF), the file descriptor on
// Linux.
#include <cstddef>
#include <cstdint>
#include <string>

namespace textio {

enum class Open {
    Read,   // an existing file
    Create, // a new or emptied file, for writing
    Append, // an existing file, for writing at its end
};

struct Opened
{
    int handle = -1;
    std::uint64_t bytes = 0;         // the file's size when opened
    bool endsWithoutLineEnd = false; // Append: not empty, and its last byte is not LF
};

// A missing file is code 2 when its folder is there and 3 otherwise; a folder
// cannot be opened (5).
Opened open(const std::string &windowsPath, Open how);
// Up to `bytes` bytes; 0 at the end of the file.
std::size_t read(int handle, char *into, std::size_t bytes);
// All of the bytes.
void write(int handle, const char *bytes, std::size_t size);
// The file's data on the disk.
void flushToDisk(int handle);
// Closes; raises when the system reports a failure.
void close(int handle);
// Closes without raising (an error is already on its way).
void closeQuietly(int handle);

// A read block on a page boundary, and its release.
char *allocatePageAligned(std::size_t bytes);
void freePageAligned(char *block);

} // namespace textio
