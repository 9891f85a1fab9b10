#pragma once
// The copies of a player update made durable in batches: a batch's copies are
// written into temporary files, the player's file system is flushed once for
// all of them, and only then does each take its
// name, in the order the copies were added. While one batch is flushed the
// next one is copied, and the batch flushed before takes its names on a
// thread of its own meanwhile, so at most three batches are outstanding.
// Outcomes are told on the caller's thread, in the order of add(), as soon
// as a batch has its names: at an add(), or at finish() at the latest.
//
// A batch ends after a second of copying, or once it holds what the player
// took in a second so far (measured over the run: the copies and their
// flushes together; a first batch of 16 MiB), or at 2,048 files; and as soon
// as the flush before it is through, once it holds the bytes of the batch
// before (16 MiB at least). So the disk hardly waits for a batch to fill,
// what the run has placed is on the player, and counted, about every second,
// on a fast disk and on a slow stick alike, and a run makes a few flushes,
// not one per handful of files: while one batch is flushed, the next grows
// by what the copies outran the disk.
//
// What holds at every moment, a cut of the power included: no name stands on
// data that was not on the disk before the rename. The caller has the player
// index on the disk name every copy before it adds the first.
#include "winapi/files.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class CopyBatches
{
public:
    // Told of each copy's outcome, in the order of add(): placed under its
    // name, or not (the copy, the flush or the rename failed, with the Windows
    // code of why; nothing of the copy stands under the name). A failed flush
    // fails its batch and the one copied while it ran.
    using Outcome = std::function<void(std::size_t tag, bool placed, DWORD error)>;

    static constexpr std::size_t kBatchFiles = 2048;
    static constexpr std::uint64_t kBatchBytes = std::uint64_t(1) << 30;
    static constexpr std::chrono::milliseconds kBatchTime{1000};
    // The first batch, before the player's pace is known, and the least a
    // batch may hold by bytes (a very slow stick).
    static constexpr std::uint64_t kFirstBatchBytes = std::uint64_t(16) << 20;
    static constexpr std::uint64_t kLeastBatchBytes = std::uint64_t(1) << 20;

    // copyFolder: where the temporaries are made (a Windows path); cancel:
    // a flag that stops a copy in its middle, or none. batchFiles,
    // batchBytes and batchTime bound a batch (batchBytes over the pace).
    CopyBatches(const std::string &copyFolder, const std::atomic<bool> *cancel, Outcome outcome,
                std::size_t batchFiles = kBatchFiles, std::uint64_t batchBytes = kBatchBytes,
                std::chrono::milliseconds batchTime = kBatchTime);
    // Drops what was not placed (as drop()).
    ~CopyBatches();
    CopyBatches(const CopyBatches &) = delete;
    CopyBatches &operator=(const CopyBatches &) = delete;

    // Copies the source into a temporary beside the target.
    // False when the cancel flag stopped the copy: nothing of it is kept, and
    // its outcome is not told.
    // sourceIsUtf8: the source is a Windows path in UTF-8 (a name outside
    // Windows-1252), else in Windows-1252 as every other path.
    bool add(std::size_t tag, const std::string &source, const std::string &target, std::uint64_t bytes,
             bool sourceIsUtf8 = false);
    // The Windows code of the last copy add() made into its temporary, 0 when it went well.
    DWORD lastError() const { return m_lastError; }
    // Places every copy added so far; each outcome is told before it returns.
    void finish();
    // Removes the temporaries of every copy not placed yet, without telling
    // any outcome not told yet (a run that ends on an error). Waits for a
    // flush and a naming in flight; a copy that has its name keeps it.
    void drop() noexcept;
    // Copies added whose outcome was not told yet.
    std::size_t outstanding() const
    {
        return m_filling.items.size() + m_flushing.items.size() + m_flushed.items.size() + m_untold.size();
    }

private:
    struct Item
    {
        std::size_t tag;
        std::optional<PendingCopy> copy; // none: the copy failed, or it has its name
        DWORD error = 0;
        bool placed = false;
    };
    struct Flushed
    {
        int error = 0; // 0, or the errno of a failed flush
        std::chrono::steady_clock::time_point at;
    };
    struct Batch
    {
        std::vector<Item> items;
        std::uint64_t bytes = 0;
        std::chrono::steady_clock::time_point started;
        std::future<Flushed> flushed;
        int flushError = EIO; // what the flush came to once through; never flushed: failed
        int hitBefore = 0;    // the errno of a flush that failed while this batch was being copied
        std::future<void> named;
    };

    template <typename T>
    static bool isReady(const std::future<T> &future)
    {
        return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }
    bool diskFree() const;
    std::uint64_t leastFullBytes() const;
    bool full(std::uint64_t bytes) const;
    void seal();
    void handOver();
    void takeFlushed();
    void startNaming();
    void nameHere();
    void settle(Batch &batch);
    static void name(Batch &batch);
    void collect();
    void tell();
    void learnPace(std::uint64_t bytes, std::chrono::steady_clock::time_point flushedAt);

    FileSystemFlush m_flush;
    const std::atomic<bool> *m_cancel;
    Outcome m_outcome;
    std::size_t m_batchFiles;
    std::uint64_t m_batchBytes;
    std::chrono::milliseconds m_batchTime;
    DWORD m_lastError = 0;
    std::uint64_t m_nextBytes;       // the batch being copied ends at this many bytes
    std::uint64_t m_flushedBytes = 0; // of the batches flushed so far
    std::uint64_t m_lastBatchBytes = 0;
    std::optional<std::chrono::steady_clock::time_point> m_firstCopy;
    Batch m_filling;  // being copied
    Batch m_flushing; // its flush may be running; named once it is through
    Batch m_flushed;  // flushed, taking its names on a thread of its own
    std::vector<Item> m_untold; // with their names given, their outcomes not told yet
};

} // namespace engine
