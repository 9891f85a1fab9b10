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
    // Names given meanwhile are told as soon as they are through. Once the
    // flush in flight is through, the batch being copied starts its own if
    // it holds enough; else the flushed one takes its names now, not only
    // when the next one ends.
    if (m_flushed.named.valid() && isReady(m_flushed.named)) {
        collect();
        tell();
    }
    if (m_flushing.flushed.valid() && diskFree()) {
        if (!m_filling.items.empty() && m_filling.bytes >= leastFullBytes())
            seal();
        else if (!m_flushed.named.valid() && m_flushed.items.empty())
            handOver();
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
    return !m_flushing.flushed.valid() || isReady(m_flushing.flushed);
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
    collect();
    takeFlushed();
    nameHere();
    tell();
}

// Ends the batch being copied: once the flush in flight is through, this
// batch's flush starts, on a thread of its own so that the next batch copies
// meanwhile, and the flushed batch takes its names on another: neither the
// disk nor the copies wait for the renames. The flush begins after every
// temporary of the batch was closed, so it carries them to the disk.
void CopyBatches::seal()
{
    collect();
    takeFlushed();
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
            nameHere();
            tell();
            throw;
        }
    }
    startNaming();
    tell();
}

// The flushed batch hands over to the naming; the copies go on meanwhile.
void CopyBatches::handOver()
{
    takeFlushed();
    startNaming();
    tell();
}

// The batch whose flush is through (waited for here) becomes the one to be named.
void CopyBatches::takeFlushed()
{
    m_flushed = std::move(m_flushing);
    m_flushing = Batch{};
    settle(m_flushed);
}

// The naming thread works on m_flushed itself: nothing else touches that
// batch until collect() has waited for the thread.
void CopyBatches::startNaming()
{
    if (m_flushed.items.empty())
        return;
    try {
        m_flushed.named = std::async(std::launch::async, [this] { name(m_flushed); });
    } catch (...) {
        // No thread for it: the names are given here.
        nameHere();
    }
}

// The flushed batch takes its names on this thread; its outcomes wait to be told.
void CopyBatches::nameHere()
{
    name(m_flushed);
    collect();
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

// What the batch's flush came to; a batch never flushed counts as failed.
// A flush writes whatever is waiting for the disk when it runs, the first
// copies of the next batch among it, and reports a write-back error once, to
// the flush that comes upon it first: so a failed flush fails the batch being
// copied as well, or a copy of it whose data did not reach the disk could
// take its name after a later flush that reports nothing.
void CopyBatches::settle(Batch &batch)
{
    if (!batch.flushed.valid())
        return;
    const Flushed flushed = batch.flushed.get();
    batch.flushError = flushed.error ? flushed.error : batch.hitBefore;
    if (flushed.error && !m_filling.items.empty() && !m_filling.hitBefore)
        m_filling.hitBefore = flushed.error;
    learnPace(batch.bytes, flushed.at);
}

// Each copy of a flushed batch takes its name, in the order added. A
// write-back error fails every copy of the batch: any of them may be the one
// whose data did not reach the disk. Touches nothing but the batch, so that
// it may run on a thread of its own.
void CopyBatches::name(Batch &batch)
{
    for (Item &item : batch.items) {
        if (!item.copy)
            continue;
        if (batch.flushError == 0) {
            item.placed = placeCopy(*item.copy);
            if (!item.placed)
                item.error = GetLastError();
        } else {
            dropCopy(*item.copy);
            item.error = static_cast<DWORD>(windowsCodeFromErrno(batch.flushError));
        }
        item.copy.reset();
    }
}

// Waits until the flushed batch has its names; its outcomes wait to be told.
void CopyBatches::collect()
{
    if (m_flushed.named.valid())
        m_flushed.named.get();
    for (Item &item : m_flushed.items)
        m_untold.push_back(std::move(item));
    m_flushed = Batch{};
}

// Tells the outcomes of the copies that have their names.
void CopyBatches::tell()
{
    std::vector<Item> items = std::move(m_untold);
    m_untold.clear();
    for (const Item &item : items)
        m_outcome(item.tag, item.placed, item.error);
}

void CopyBatches::drop() noexcept
{
    if (m_flushing.flushed.valid())
        m_flushing.flushed.wait();
    if (m_flushed.named.valid())
        m_flushed.named.wait();
    for (Batch *batch : {&m_flushed, &m_flushing, &m_filling}) {
        for (const Item &item : batch->items) {
            if (item.copy)
                dropCopy(*item.copy);
        }
        batch->items.clear();
        batch->bytes = 0;
    }
    m_untold.clear();
}

} // namespace engine
