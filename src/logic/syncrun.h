#pragma once
// One sync run on a thread of its own, so that the window stays alive while
// it goes. The run knows nothing of windows: what it tells and asks through
// SyncProgress reaches the calls of SyncRunCalls on the run's thread, and
// their owner hands them on to the window thread. A question holds the run
// until it is answered; hold() keeps it at the next file boundary.
//
//   window thread                 run thread
//   start()            ------->   SyncPlaylist(request, options)
//                                   readingLibrary()
//                                   copying(n, N)
//                                   roomQuestion(q, ..)    waits
//   answerQuestion(q)  ------->                            goes on
//                                   deleteQuestion(q, ..)  waits
//   answerQuestion(q)  ------->                            goes on
//   hold(true)         ------->     (before the next copy) waits
//   cancel()           ------->     options.cancel
//                                   finished()
#include "iTunesPlugs.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// What a run works on, taken from the window when Sync is pressed.
struct SyncRequest
{
    std::string libraryPath;
    std::string playerDrive;
    std::string playlistName;
    std::string subDirectory;
    bool playlistFile = PlaylistFileByDefault;
};

// The function a run calls on its thread: SyncPlaylist with the request.
using SyncFunction = std::function<SyncReport(const SyncRequest &, const SyncOptions &)>;

// Test seam: runs call `function` instead of SyncPlaylist; empty: SyncPlaylist again.
void setSyncFunctionForTesting(SyncFunction function);

// Called on the run's thread; `question` numbers a question for answerQuestion.
struct SyncRunCalls
{
    std::function<void()> readingLibrary;
    std::function<void(int done, int total)> copying;
    std::function<void(int question, std::uint64_t bytesNeeded, std::uint64_t bytesFree)> roomQuestion;
    std::function<void(int question, int deletes, int copies)> deleteQuestion;
    // The run's last call, once its function has returned or raised.
    std::function<void()> finished;
};

class SyncRun
{
public:
    SyncRun(SyncRequest request, SyncRunCalls calls);
    // Cancels a run that still goes, answers its question "no" and waits for
    // its end: a window that goes away never leaves a run behind.
    ~SyncRun();
    SyncRun(const SyncRun &) = delete;
    SyncRun &operator=(const SyncRun &) = delete;

    void start();
    // The run stops after the file in hand. A question asked or still to
    // come is answered "no": the user wants the run over.
    void cancel();
    bool cancelRequested() const { return m_cancel.load(); }
    // While held, the run waits before its next copy; a cancel ends the wait.
    void hold(bool held);

    // The answer to the question `question` (room or deletes); ignored when
    // that question is no longer waiting (answered "no" by cancel() meanwhile).
    void answerQuestion(int question, bool yes);
    bool questionWaiting(int question) const;

    // Blocks until the run's thread has ended.
    void wait();
    // After finished(): the run's report, or the error it raised, raised again.
    SyncReport takeReport();

private:
    class Progress;
    void run();
    bool ask(const std::function<void(int)> &tell);
    void waitWhileHeld();

    const SyncRequest m_request;
    const SyncRunCalls m_calls;
    std::thread m_thread;
    std::atomic<bool> m_cancel{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_lastQuestion = 0; // the number of the newest question
    bool m_questionWaiting = false;
    bool m_answer = false;
    bool m_refuseQuestions = false;
    bool m_held = false;

    // Written by the run's thread before it ends, read after.
    SyncReport m_report;
    std::exception_ptr m_error;
};
