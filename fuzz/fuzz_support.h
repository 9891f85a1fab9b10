#pragma once
// Shared by the fuzz targets: a scratch folder in memory (/dev/shm when there)
// that becomes the working folder and the Windows directory, and the input
// written to a file there, since the engine reads files by Windows path.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzsupport {

inline void enterScratchFolder()
{
    static bool entered = false;
    if (entered)
        return;
    entered = true;
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string folder = std::string(base) + "/melodrop-fuzz-XXXXXX";
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) {
        std::perror("scratch folder");
        std::abort();
    }
    // Bare settings file names are looked up below $XDG_CONFIG_HOME/melodrop.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    mkdir((folder + "/melodrop").c_str(), 0700);
    static std::string made;
    made = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
}

// Writes the bytes to a file in the working folder; the name is a Windows path
// without a drive, relative to the working folder.
inline void writeInput(const char *name, const std::uint8_t *data, std::size_t size)
{
    std::FILE *f = std::fopen(name, "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(name);
        std::abort();
    }
}

// A failed property: report and stop, so that libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
}

} // namespace fuzzsupport
