#pragma once
// The runtime's text files. Every failure raises EInOutError with the Windows
// code. Lines end at LF or CR LF; a CR not followed by LF is dropped; written
// lines end with CR LF. Reading is buffered in large blocks.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A build may choose smaller blocks (the fuzzing build does, so that small
// inputs reach the block edges); the reading gives the same lines for any size.
// A block of a quarter of a megabyte stays in the processor's cache between
// the copy of the file into it and the searches through it; larger blocks
// read more slowly.
#ifndef MELODROP_READ_BLOCK_BYTES
#define MELODROP_READ_BLOCK_BYTES (std::size_t(256) << 10)
#endif

class TextFile
{
public:
    // The largest read block: pendingLines() never reaches beyond one.
    static constexpr std::size_t kReadBlockBytes = MELODROP_READ_BLOCK_BYTES;
    // The read block of a file grows with it (a 256th of the file, a power of
    // two), from this size up to kReadBlockBytes: every file up to 256 times
    // this size is read in blocks of this size.
    static constexpr std::size_t kSmallestReadBlockBytes = kReadBlockBytes < (std::size_t(64) << 10)
                                                               ? kReadBlockBytes
                                                               : (std::size_t(64) << 10);
    static std::size_t readBlockFor(std::uint64_t fileBytes);

    TextFile() = default;
    ~TextFile(); // closes without raising
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    void openRead(const std::string &windowsPath);   // open an existing file for reading
    void create(const std::string &windowsPath);     // create, or empty an existing file, for writing
    void openAppend(const std::string &windowsPath); // open an existing file for writing at its end

    // The next line without its line end; empty at the end of the file. The
    // view stays valid until the next call on this file.
    std::string_view readLine();
    bool eof();
    // The size of the file when it was opened for reading.
    std::uint64_t fileBytes() const { return m_fileBytes; }
    // The bytes of the file after the line read last (or handed over last by
    // pendingLines and skipPending), from the size it had when it was opened:
    // what the reading has yet to go through.
    std::uint64_t bytesLeft() const
    {
        const std::uint64_t passed = m_readBytes - (m_end - m_begin);
        return m_fileBytes > passed ? m_fileBytes - passed : 0;
    }

    // For a search over many lines at once: the complete lines of the current
    // read block not read yet, as they lie in the file, from the start of the
    // next line up to and including the LF of the last whole line. Reads the
    // next block when the current one is used up. Empty at the end of the file,
    // when the next line reaches beyond the block, and when the whole lines of
    // the block hold a CR not followed by LF (the text of such a line is not
    // its bytes): readLine then gives the next line. A line's text
    // is its bytes there, less the CR of a CR LF. The view stays valid until
    // the next call on this file.
    // Inline: a search asks for them before every line it takes.
    std::string_view pendingLines()
    {
        if (m_begin < m_pendingEnd)
            return {m_block.get() + m_begin, m_pendingEnd - m_begin};
        return pendingLinesOfNextBlock();
    }
    // Passes over the first `count` bytes of pendingLines(); they must end a line.
    void skipPending(std::size_t count) { m_begin += count; }

    void writeLine(std::string_view text);
    // Writes the bytes as they are, without a line end.
    void write(std::string_view bytes);

    // Hands what was written so far to the system (the runtime's Flush);
    // raises when that fails.
    void flush();
    // As flush, then waits until the file's data is on the disk (a cut of the
    // power after the call loses none of it); raises when that fails.
    void flushToDisk();

    // After openAppend: true when the file is not empty and its last byte is not LF.
    bool endsWithoutLineEnd() const { return m_endsWithoutLineEnd; }

    // Flushes and closes; raises when the flush fails. Closing a closed file does nothing.
    void close();
    bool isOpen() const { return m_fd >= 0; }

private:
    bool fill();
    std::string_view pendingLinesOfNextBlock();
    bool hasBytesToRead();
    void flushWrites();
    void startWriting(int fd, bool endsWithoutLineEnd);

    int m_fd = -1;
    bool m_writing = false;
    bool m_endsWithoutLineEnd = false;
    void allocateBlock(std::size_t bytes, bool fill);

    struct FreeBlock
    {
        void operator()(char *block) const;
    };
    // Read blocks are not zero-filled first: a short file touches only the
    // pages it fills.
    std::unique_ptr<char, FreeBlock> m_block;
    std::size_t m_blockBytes = 0;
    std::uint64_t m_fileBytes = 0;
    std::uint64_t m_readBytes = 0; // bytes read from the file into blocks so far
    std::vector<char> m_buffer; // the writes not yet on disk
    std::size_t m_begin = 0;    // read position in m_block
    std::size_t m_end = 0;      // bytes valid in m_block
    bool m_atEnd = false;       // no more bytes on disk
    bool m_crChecked = false;   // m_pendingEnd is known for the current block
    // One past the LF of the last whole line of the current block; 0 when its
    // whole lines hold a CR not followed by LF (no line of it is pending), and
    // until the block is looked at.
    std::size_t m_pendingEnd = 0;
    std::string m_line; // a line that straddles blocks or held a lone CR
};
