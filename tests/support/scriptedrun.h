#pragma once
// A sync run that stands in for the engine in the window tests: it follows a
// script and stops at gates that the test opens.
#include "logic/syncrun.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

// A run that reads "the library", may ask, then makes `total` copies,
// telling each. It waits at gate 0 after the library and before each copy
// at gate n + 1, until the test opens the gate or the run is cancelled.
class ScriptedRun
{
public:
    int total = 3;
    // Gates the run may pass without waiting: open(All) lets it run through.
    static constexpr int All = 1000;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> room;
    std::optional<std::pair<int, int>> deletes;
    std::optional<SyncReport> report;
    std::function<void()> raise;

    void open(int gates)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = gates;
        }
        m_changed.notify_all();
    }
    int waitingAt() const
    {
        const std::lock_guard lock(m_mutex);
        return m_waitingAt;
    }
    // Copies begun: the run passed the file boundary before them.
    int copiesBegun() const { return m_begun.load(); }
    std::optional<bool> roomAnswer() const
    {
        const std::lock_guard lock(m_mutex);
        return m_roomAnswer;
    }
    std::optional<bool> deleteAnswer() const
    {
        const std::lock_guard lock(m_mutex);
        return m_deleteAnswer;
    }
    bool sawPlaylistFile() const { return request().playlistFile; }
    SyncRequest request() const
    {
        const std::lock_guard lock(m_mutex);
        return m_request;
    }

    SyncReport operator()(const SyncRequest &request, const SyncOptions &options)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_request = request;
        }
        options.progress->readingLibrary();
        SyncReport done;
        done.entryCount = total;
        done.plannedCopies = total;
        const bool goOn = pass(0, options);
        bool confirmed = true;
        if (room) {
            const bool yes = options.progress->syncWithoutRoom(room->first, room->second);
            const std::lock_guard lock(m_mutex);
            m_roomAnswer = yes;
        }
        if (deletes) {
            confirmed = options.progress->confirmDeletes(deletes->first, deletes->second);
            const std::lock_guard lock(m_mutex);
            m_deleteAnswer = confirmed;
        }
        if (!goOn || !confirmed)
            return cancelled(done);
        options.progress->copying(0, total);
        for (int copy = 0; copy < total; ++copy) {
            options.progress->beforeCopy();
            if (options.cancel->load())
                return cancelled(done);
            ++m_begun;
            if (!pass(copy + 1, options))
                return cancelled(done);
            ++done.copiedCount;
            options.progress->copying(copy + 1, total);
        }
        if (raise)
            raise();
        return report ? *report : done;
    }

private:
    static SyncReport cancelled(SyncReport report)
    {
        report.cancelled = true;
        return report;
    }
    bool pass(int gate, const SyncOptions &options)
    {
        std::unique_lock lock(m_mutex);
        m_waitingAt = gate;
        while (m_open < gate + 1 && !options.cancel->load())
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
        m_waitingAt = -1;
        return !options.cancel->load();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_open = 0;
    int m_waitingAt = -1;
    std::atomic<int> m_begun{0};
    std::optional<bool> m_roomAnswer;
    std::optional<bool> m_deleteAnswer;
    SyncRequest m_request;
};
