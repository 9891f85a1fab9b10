// ListPlaylists over any library file: the names or one of the errors of the
// error family; the list is always cleared first, and no name holds a line end.
#include "fuzz_support.h"
#include "iTunesPlugs.h"
#include "winapi/errors.h"

namespace {

class CheckedList : public PlaylistList
{
public:
    void clear() override
    {
        if (m_cleared)
            fuzzsupport::fail("the list was cleared twice");
        m_cleared = true;
    }
    void add(const std::string &name) override
    {
        if (!m_cleared)
            fuzzsupport::fail("a name was added before the list was cleared");
        if (name.find('\n') != std::string::npos)
            fuzzsupport::fail("a name holds a line end");
    }

private:
    bool m_cleared = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzsupport::enterScratchFolder();
    fuzzsupport::writeInput("library.xml", data, size);
    CheckedList list;
    try {
        ListPlaylists("library.xml", list);
    } catch (const EMelodropError &) { }
    return 0;
}
