// The resolution phase over any library file: entries or one of the errors
// of the error family, never a crash, a hang or another exception. The
// playlist's entries never hold a "/" (it is turned into "\").
#include "fuzz_support.h"
#include "iTunesPlugs.h"
#include "winapi/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzsupport::enterScratchFolder();
    fuzzsupport::writeInput("library.xml", data, size);
    for (const char *playlist : {"Musik", "Urlaub", "Leere Liste"}) {
        try {
            for (const PlaylistEntry &entry : ResolvePlaylist("library.xml", playlist)) {
                if (entry.path.find('/') != std::string::npos)
                    fuzzsupport::fail("an entry holds a slash");
            }
        } catch (const EMelodropError &) { }
    }
    return 0;
}
