#include "winapi/textfile.h"

#include "winapi/errorcodes.h"
#include "winapi/errors.h"
#include "winapi/faults.h"
#include "winapi/largepages.h"
#include "winapi/textfileio.h"

#include <algorithm>
#include <cstring>

// The lone-CR search is compiled twice where the system picks the variant at
// load time (Linux's indirect functions), once for processors with AVX2.
#if defined(__linux__) && defined(__x86_64__)
#define MELODROP_CLONES_FOR_AVX2 __attribute__((target_clones("avx2", "default")))
#else
#define MELODROP_CLONES_FOR_AVX2
#endif

namespace {

constexpr std::size_t kWriteBlock = 1 << 16;

// True when the bytes hold a CR not followed by LF; a CR as the last byte
// counts, since its LF, if any, lies in the next block. A block without CR
// costs one search. Libraries written on Windows end every line with CR LF,
// where a search for each CR would cost a call per line: from the first CR on
// the pairs are compared in runs of fixed length instead, without a branch
// per byte, which the compiler turns into vector compares (the widest the
// processor has).
MELODROP_CLONES_FOR_AVX2 bool holdsLoneCr(const char *bytes, std::size_t size)
{
    if (size == 0)
        return false;
    if (bytes[size - 1] == '\r')
        return true;
    const char *firstCr = static_cast<const char *>(std::memchr(bytes, '\r', size));
    if (!firstCr)
        return false;
    constexpr std::size_t kRun = 4096;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    for (std::size_t start = static_cast<std::size_t>(firstCr - bytes); start + 1 < size; start += kRun) {
        const std::size_t stop = std::min(start + kRun, size - 1);
        unsigned char lone = 0;
        for (std::size_t i = start; i < stop; ++i)
            lone |= static_cast<unsigned char>((p[i] == '\r') & (p[i + 1] != '\n'));
        if (lone)
            return true;
    }
    return false;
}

// The last LF of the bytes, or nothing.
const char *lastLf(const char *bytes, std::size_t size)
{
    const std::size_t at = std::string_view(bytes, size).rfind('\n');
    return at == std::string_view::npos ? nullptr : bytes + at;
}

} // namespace

TextFile::~TextFile()
{
    if (m_fd < 0)
        return;
    try {
        if (m_writing)
            flushWrites();
    } catch (...) {
        // A destructor runs while an error is already on its way; the lines
        // written so far are on disk as far as the disk allowed.
    }
    textio::closeQuietly(m_fd);
    m_fd = -1;
}

void TextFile::openRead(const std::string &windowsPath)
{
    if (m_fd >= 0)
        close();
    const textio::Opened opened = textio::open(windowsPath, textio::Open::Read);
    m_fd = opened.handle;
    m_writing = false;
    m_endsWithoutLineEnd = false;
    m_fileBytes = opened.bytes;
    m_readBytes = 0;
    const std::size_t block = readBlockFor(m_fileBytes);
    allocateBlock(block, m_fileBytes >= block);
    m_buffer.clear();
    m_begin = m_end = 0;
    m_pendingEnd = 0;
    m_atEnd = false;
    m_line.clear();
}

void TextFile::create(const std::string &windowsPath)
{
    if (m_fd >= 0)
        close();
    startWriting(textio::open(windowsPath, textio::Open::Create).handle, false);
}

void TextFile::openAppend(const std::string &windowsPath)
{
    if (m_fd >= 0)
        close();
    const textio::Opened opened = textio::open(windowsPath, textio::Open::Append);
    startWriting(opened.handle, opened.endsWithoutLineEnd);
}

void TextFile::startWriting(int fd, bool endsWithoutLineEnd)
{
    m_fd = fd;
    m_writing = true;
    m_endsWithoutLineEnd = endsWithoutLineEnd;
    m_buffer.clear();
    m_buffer.reserve(kWriteBlock);
    m_begin = m_end = 0;
    m_pendingEnd = 0;
    m_atEnd = true;
    m_line.clear();
}

std::size_t TextFile::readBlockFor(std::uint64_t fileBytes)
{
    std::size_t block = kSmallestReadBlockBytes;
    while (block < kReadBlockBytes && block * 256 < fileBytes)
        block *= 2;
    return block;
}

void TextFile::allocateBlock(std::size_t bytes, bool fill)
{
    if (m_block && m_blockBytes == bytes)
        return;
    m_block.reset();
    // The block starts at a page. Where malloc puts a block this large (16
    // bytes into a mapping of its own), the kernel's copy of the file's pages
    // into it ran four to five times slower: a destination a few bytes ahead
    // of its source within a page slows the processor's string copy. That
    // copy was then most of the time of a resolution.
    char *block = textio::allocatePageAligned(bytes);
    m_block.reset(block);
    m_blockBytes = bytes;
    // A file that fills whole blocks touches every page of the block: they are
    // made present in one call rather than by a fault each. A short file
    // touches only the pages it fills. The block grows with the file, so that
    // a small library does not hold a large block.
    if (fill)
        populatePages(block, bytes);
}

bool TextFile::fill()
{
    m_begin = m_end = 0;
    m_pendingEnd = 0;
    if (m_atEnd)
        return false;
    m_crChecked = false;
    const std::size_t n = textio::read(m_fd, m_block.get(), m_blockBytes);
    if (n == 0) {
        m_atEnd = true;
        return false;
    }
    m_end = n;
    m_readBytes += n;
    return true;
}

// Raises unless the file is open for reading; false at the end of the file.
bool TextFile::hasBytesToRead()
{
    if (m_fd < 0)
        raiseInOutError(RuntimeIoCode::FileNotOpen);
    if (m_writing)
        raiseInOutError(RuntimeIoCode::NotOpenForInput);
    return m_begin != m_end || fill();
}

std::string_view TextFile::readLine()
{
    if (!hasBytesToRead())
        return {};

    bool straddling = false;
    for (;;) {
        const char *start = m_block.get() + m_begin;
        const std::size_t avail = m_end - m_begin;
        const char *lf = static_cast<const char *>(std::memchr(start, '\n', avail));
        const std::size_t len = lf ? static_cast<std::size_t>(lf - start) : avail;

        if (lf && !straddling) {
            // Fast path: the whole line lies in the block and holds no CR but
            // perhaps the one of its CR LF.
            const char *cr = static_cast<const char *>(std::memchr(start, '\r', len));
            if (!cr || cr == start + len - 1) {
                m_begin += len + 1;
                return {start, cr ? len - 1 : len};
            }
        }

        if (!straddling) {
            m_line.clear();
            straddling = true;
        }
        // Every CR is left out: the one before LF ends the line, a lone one is dropped.
        const char *p = start;
        const char *end = start + len;
        while (p < end) {
            const char *cr = static_cast<const char *>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
            const char *stop = cr ? cr : end;
            m_line.append(p, static_cast<std::size_t>(stop - p));
            p = cr ? cr + 1 : end;
        }

        if (lf) {
            m_begin += len + 1;
            return m_line;
        }
        m_begin = m_end;
        if (!fill())
            return m_line; // the last line, without a line end
    }
}

// The block's pending lines end at its last LF, found once per block; the
// lines in hand are past it here, or the block is used up (then the next one
// is read) or not looked at yet. Only the whole lines are checked for a lone
// CR: the part of a line after the last LF comes through readLine, so a CR
// LF split by the end of the block (on a CR LF library about one block in
// fifty) leaves the block's lines pending.
std::string_view TextFile::pendingLinesOfNextBlock()
{
    if (!hasBytesToRead())
        return {};
    if (!m_crChecked) {
        m_crChecked = true;
        m_pendingEnd = 0;
        const char *end = lastLf(m_block.get(), m_end);
        if (end) {
            const std::size_t wholeLines = static_cast<std::size_t>(end - m_block.get()) + 1;
            if (!holdsLoneCr(m_block.get(), wholeLines))
                m_pendingEnd = wholeLines;
        }
    }
    if (m_begin >= m_pendingEnd)
        return {};
    return {m_block.get() + m_begin, m_pendingEnd - m_begin};
}

bool TextFile::eof()
{
    return !hasBytesToRead();
}

void TextFile::write(std::string_view bytes)
{
    if (m_fd < 0)
        raiseInOutError(RuntimeIoCode::FileNotOpen);
    if (!m_writing)
        raiseInOutError(RuntimeIoCode::NotOpenForOutput);
    if (m_buffer.size() + bytes.size() > kWriteBlock) {
        flushWrites();
        if (bytes.size() >= kWriteBlock) {
            // Large pieces go straight out rather than through the buffer.
            m_buffer.assign(bytes.begin(), bytes.end());
            flushWrites();
            return;
        }
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

void TextFile::writeLine(std::string_view text)
{
    write(text);
    write("\r\n");
}

void TextFile::flush()
{
    if (m_fd < 0)
        raiseInOutError(RuntimeIoCode::FileNotOpen);
    if (!m_writing)
        raiseInOutError(RuntimeIoCode::NotOpenForOutput);
    flushWrites();
}

void TextFile::flushToDisk()
{
    flush();
    fileStep(FileStep::Sync, nullptr);
    textio::flushToDisk(m_fd);
}

void TextFile::flushWrites()
{
    if (m_buffer.empty())
        return;
    fileStep(FileStep::Write, nullptr);
    try {
        textio::write(m_fd, m_buffer.data(), m_buffer.size());
    } catch (...) {
        m_buffer.clear();
        throw;
    }
    m_buffer.clear();
}

void TextFile::close()
{
    if (m_fd < 0)
        return;
    int fd = m_fd;
    if (m_writing) {
        try {
            flushWrites();
        } catch (...) {
            textio::closeQuietly(fd);
            m_fd = -1;
            throw;
        }
    }
    m_fd = -1;
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_block.reset();
    m_begin = m_end = 0;
    m_pendingEnd = 0;
    m_line.clear();
    textio::close(fd);
}

void TextFile::FreeBlock::operator()(char *block) const
{
    textio::freePageAligned(block);
}
