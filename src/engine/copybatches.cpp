#include "engine/copybatches.h"

#include "winapi/errorcodes.h"
#include "winapi/errors.h"

#include <algorithm>
#include <cerrno>

namespace engine {

CopyBatches::CopyBatches(const std::string &copyFolder, const std::atomic<bool> *cancel,
                         Outcome outcome, std::size_t batchFiles, std::uint64_t batchBytes,
                         std::chrono::milliseconds batchTime)
    : m_flush(copyFolder), m_cancel(cancel), m_outcome(std::move(outcome)),
      m_batchFiles(std::max<std::size_t>(batchFiles, 1)), m_batchBytes(batchBytes), m_batchTime(batchTime),
      m_nextBytes(std::min(batchBytes, kFirstBatchBytes))
{ }

CopyBatches::~CopyBatches()
{
    drop();
}

bool CopyBatches::add(std::size_t tag, const std::string &source, const std::string &target, std::uint64_t bytes,
                      bool sourceIsUtf8)
{
    // Once the flush in flight is through, the batch being copied starts its
    // own if it holds enough, and the flushed one takes its names meanwhile;
    // else the flushed one takes them now, not only when the next one ends.
    if (m_flushing.flushed.valid() && diskFree()) {
        if (!m_filling.items.empty() && m_filling.bytes >= leastFullBytes())
            seal();
        else
            place(m_flushing);
    }
    if (m_filling.items.empty())
        m_filling.started = std::chrono::steady_clock::now();
    if (!m_firstCopy)
        m_firstCopy = m_filling.started;
    // Where one flush of the file system does not reach every file, each copy
    // is flushed by itself before it is closed.
    Item item{tag, copyToTemporary(source.c_str(), target.c_str(), m_cancel, m_flush.flushEachFile(), sourceIsUtf8)};
    m_lastError = 0;
    if (!item.copy) {
        item.error = GetLastError();
        m_lastError = item.error;
        if (static_cast<int>(item.error) == wincode::RequestAborted)
            return false;
    }
    m_filling.items.push_back(std::move(item));
    m_filling.bytes += bytes;
    if (full(m_filling.bytes))
        seal();
    return true;
}

bool CopyBatches::diskFree() const
{
    return !m_flushing.flushed.valid()
           || m_flushing.flushed.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// A batch ends at its bounds, or as soon as the disk is free once it holds
// leastFullBytes(). Where copying outruns the disk a batch holds what was
// copied while the one before was flushed, so the batches grow and a run
// makes few flushes; where the copies slow down (they do while the disk
// writes) the disk does not wait for a batch to outgrow the one before.
bool CopyBatches::full(std::uint64_t bytes) const
{
    const auto age = std::chrono::steady_clock::now() - m_filling.started;
    if (m_filling.items.size() >= m_batchFiles || bytes >= m_nextBytes || age >= m_batchTime)
        return true;
    return diskFree() && bytes >= leastFullBytes();
}

// The bytes of the batch before, a first batch's at least: batches do not
// shrink, so a run that slows down does not turn into many small flushes.
std::uint64_t CopyBatches::leastFullBytes() const
{
    return std::max(std::min(kFirstBatchBytes, m_batchBytes), m_lastBatchBytes);
}

void CopyBatches::finish()
{
    if (!m_filling.items.empty())
        seal();
    place(m_flushing);
}

// Ends the batch being copied: once the flush in flight is through, this
// batch's flush starts, on a thread of its own so that the next batch copies
// meanwhile, and only then does the flushed batch take its names: the disk
// does not wait for the renames. The flush begins after every temporary of
// the batch was closed, so it carries them to the disk.
void CopyBatches::seal()
{
    if (m_flushing.flushed.valid())
        m_flushing.flushed.wait();
    m_flushed = std::move(m_flushing);
    m_flushing = std::move(m_filling);
    m_filling = Batch{};
    m_lastBatchBytes = m_flushing.bytes;
    if (m_flush.flushEachFile()) {
        std::promise<Flushed> done;
        done.set_value({0, std::chrono::steady_clock::now()});
        m_flushing.flushed = done.get_future();
    } else {
        m_flush.announce();
        try {
            m_flushing.flushed = std::async(std::launch::async, [this] {
                const int error = m_flush.flush() ? 0 : (errno ? errno : EIO);
                return Flushed{error, std::chrono::steady_clock::now()};
            });
        } catch (...) {
            // No thread for the flush: the batch flushed before still takes
            // its names; this one is dropped with the rest.
            place(m_flushed);
            throw;
        }
    }
    place(m_flushed);
}

// The next batch holds what the player took in a second so far: its copies
// and their flushes together, from the first copy to the last flush.
void CopyBatches::learnPace(std::uint64_t bytes, std::chrono::steady_clock::time_point flushedAt)
{
    m_flushedBytes += bytes;
    if (!m_firstCopy)
        return;
    const double seconds = std::chrono::duration<double>(flushedAt - *m_firstCopy).count();
    if (seconds <= 0)
        return;
    const double perBatch = static_cast<double>(m_flushedBytes) / seconds
                            * std::chrono::duration<double>(m_batchTime).count();
    const double most = static_cast<double>(m_batchBytes);
    m_nextBytes = perBatch >= most ? m_batchBytes
                                   : std::max(std::min(kLeastBatchBytes, m_batchBytes),
                                              static_cast<std::uint64_t>(perBatch));
}

void CopyBatches::place(Batch &batch)
{
    if (batch.items.empty())
        return;
    // A write-back error fails every copy of the batch: any of them may be
    // the one whose data did not reach the disk.
    int flushError = EIO;
    if (batch.flushed.valid()) {
        const Flushed flushed = batch.flushed.get();
        flushError = flushed.error;
        learnPace(batch.bytes, flushed.at);
    }
    std::vector<Item> items = std::move(batch.items);
    batch.items.clear();
    batch.bytes = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        bool placed = false;
        DWORD error = items[i].error;
        if (items[i].copy) {
            if (flushError == 0) {
                placed = placeCopy(*items[i].copy);
                if (!placed)
                    error = GetLastError();
            } else {
                dropCopy(*items[i].copy);
                error = static_cast<DWORD>(windowsCodeFromErrno(flushError));
            }
            items[i].copy.reset();
        }
        try {
            m_outcome(items[i].tag, placed, error);
        } catch (...) {
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                if (items[j].copy)
                    dropCopy(*items[j].copy);
            }
            throw;
        }
    }
}

void CopyBatches::drop() noexcept
{
    if (m_flushing.flushed.valid())
        m_flushing.flushed.wait();
    for (Batch *batch : {&m_flushed, &m_flushing, &m_filling}) {
        for (const Item &item : batch->items) {
            if (item.copy)
                dropCopy(*item.copy);
        }
        batch->items.clear();
        batch->bytes = 0;
    }
}

} // namespace engine
