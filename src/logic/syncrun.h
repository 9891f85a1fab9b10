#pragma once
// One sync run on a thread of its own, so that the window stays alive while
// it goes. The run itself knows nothing of windows: what it tells and asks
// through SyncProgress arrives here on its thread and goes on to the window
// as queued signals, delivered on the window thread in the order they were
// sent. The room question holds the run until the window has answered it.
//
//   window thread                 run thread
//   start()            ------->   SyncPlaylist(request, options)
//   readingLibrary()   <-------     progress->readingLibrary()
//   copying(n, N)      <-------     progress->copying(n, N)
//   roomQuestion(..)   <-------     progress->syncWithoutRoom(..)   waits
//   answerQuestion     ------->                                     goes on
//   deleteQuestion(..) <-------     progress->confirmDeletes(..)    waits
//   answerQuestion     ------->                                     goes on
//   cancel()           ------->     options.cancel
//   finished()         <-------   returns or raises
#include "iTunesPlugs.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QThread;

// What a run works on, copied from the window when Sync is pressed.
struct SyncRequest
{
    std::string libraryPath;
    std::string playerDrive;
    std::string playlistName;
    std::string subDirectory;
    bool playlistFile = true;
};

// The function a run calls on its thread: SyncPlaylist with the request.
using SyncFunction = std::function<SyncReport(const SyncRequest &, const SyncOptions &)>;

// Test seam: runs call `function` instead of SyncPlaylist; empty: SyncPlaylist again.
void setSyncFunctionForTesting(SyncFunction function);

class SyncRun : public QObject
{
    Q_OBJECT

public:
    explicit SyncRun(SyncRequest request, QObject *parent = nullptr);
    // Cancels a run that still goes, answers its question "no" and waits for
    // its end: a window that goes away never leaves a run behind.
    ~SyncRun() override;

    void start();
    // The run stops after the file in hand. A room question asked or still
    // to come is answered "no": the user wants the run over.
    void cancel();
    bool cancelRequested() const { return m_cancel.load(); }

    // The answer to the question `question` (room or deletes); ignored when
    // that question is no longer waiting (answered "no" by cancel() meanwhile).
    void answerQuestion(int question, bool yes);
    bool questionWaiting(int question) const;

    // True once the run's thread has ended.
    bool hasEnded() const;
    // Blocks until the run's thread has ended.
    void wait();

    // After finished(): the run's report, or the error it raised, raised again.
    SyncReport takeReport();

signals:
    void readingLibrary();
    void copying(int done, int total);
    // bytesNeeded, bytesFree as in SyncProgress::syncWithoutRoom.
    void roomQuestion(int question, quint64 bytesNeeded, quint64 bytesFree);
    // deletes, copies as in SyncProgress::confirmDeletes.
    void deleteQuestion(int question, int deletes, int copies);
    // Delivered on the thread that owns this object, after the run's thread ended.
    void finished();

private:
    class Progress;
    void run();
    // Emits the question through `emitQuestion` with its number and holds
    // the run's thread until it is answered or the run is cancelled.
    bool ask(const std::function<void(int)> &emitQuestion);

    const SyncRequest m_request;
    std::unique_ptr<Progress> m_progress;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_cancel{false};

    mutable std::mutex m_mutex;
    std::condition_variable m_answered;
    int m_lastQuestion = 0; // the number of the newest question
    bool m_questionWaiting = false;
    bool m_answer = false;
    bool m_refuseQuestions = false;

    // Written by the run's thread before it ends, read after.
    SyncReport m_report;
    std::exception_ptr m_error;
};
