/*
 * Runs one sync on its own thread and lets that thread stop for a hold or for a yes/no question
 * answered from another thread. Progress passes the engine's callbacks on to m_calls or into the
 * waits below. m_mutex guards the hold and question state, and m_changed wakes the waiting run
 * whenever that state changes. After start, the outcome is collected with takeReport, which joins
 * the thread first.
 */
#include "logic/syncrun.h"

#include <utility>

namespace {

// No lock guards this function object, so it has to be set before a run starts.
SyncFunction &syncFunctionForTesting()
{
    static SyncFunction function;
    return function;
}

} // namespace

void setSyncFunctionForTesting(SyncFunction function)
{
    syncFunctionForTesting() = std::move(function);
}

// Called on the run's thread.
class SyncRun::Progress : public SyncProgress
{
public:
    explicit Progress(SyncRun &run) : m_run(run) { }

    void readingLibrary() override { m_run.m_calls.readingLibrary(); }
    void copying(int done, int total) override { m_run.m_calls.copying(done, total); }
    void beforeCopy() override { m_run.waitWhileHeld(); }
    bool syncWithoutRoom(std::uint64_t bytesNeeded, std::uint64_t bytesFree) override
    {
        return m_run.ask([&](int question) { m_run.m_calls.roomQuestion(question, bytesNeeded, bytesFree); });
    }
    bool confirmDeletes(int deletes, int copies) override
    {
        return m_run.ask([&](int question) { m_run.m_calls.deleteQuestion(question, deletes, copies); });
    }

private:
    SyncRun &m_run;
};

SyncRun::SyncRun(SyncRequest request, SyncRunCalls calls) : m_request(std::move(request)), m_calls(std::move(calls))
{ }

SyncRun::~SyncRun()
{
    if (m_thread.joinable()) {
        // Cancelling comes first: a run waiting in a hold or a question would otherwise never end,
        // and the join would block for good.
        cancel();
        m_thread.join();
    }
}

void SyncRun::start()
{
    // Assigning to a std::thread that is still joinable would terminate the program.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void SyncRun::run()
{
    Progress progress(*this);
    SyncOptions options;
    options.progress = &progress;
    options.cancel = &m_cancel;
    options.playlistFile = m_request.playlistFile;
    // Every error stays with the run and is raised again on the window
    // thread, where the guard shows it; none may end this thread.
    try {
        const SyncFunction &function = syncFunctionForTesting();
        if (function)
            m_report = function(m_request, options);
        else
            m_report = SyncPlaylist(m_request.libraryPath, m_request.playerDrive, m_request.playlistName,
                                    m_request.subDirectory, options);
    } catch (...) {
        m_error = std::current_exception();
    }
    // Called on the run's thread after success and error alike, once the outcome is stored.
    // Joining from inside this call would be the thread waiting for itself.
    m_calls.finished();
}

void SyncRun::cancel()
{
    m_cancel.store(true);
    {
        // Set under the lock so that a waiter between its check and its sleep cannot miss the
        // wake-up.
        const std::lock_guard lock(m_mutex);
        m_refuseQuestions = true;
    }
    m_changed.notify_all();
}

void SyncRun::hold(bool held)
{
    {
        const std::lock_guard lock(m_mutex);
        m_held = held;
    }
    m_changed.notify_all();
}

void SyncRun::waitWhileHeld()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_held || m_refuseQuestions; });
}

bool SyncRun::ask(const std::function<void(int)> &tell)
{
    std::unique_lock lock(m_mutex);
    if (m_refuseQuestions)
        return false;
    // The number ties an answer to its question. Since tell runs under the lock, it must not call
    // answerQuestion or questionWaiting itself; that would lock m_mutex twice on one thread.
    const int question = ++m_lastQuestion;
    m_questionWaiting = true;
    m_answer = false;
    // Told with the lock held: an answer cannot come before the question is out.
    tell(question);
    m_changed.wait(lock, [this] { return !m_questionWaiting || m_refuseQuestions; });
    // A cancel that arrives before the run wakes outweighs a yes already given.
    const bool yes = !m_questionWaiting && m_answer && !m_refuseQuestions;
    m_questionWaiting = false;
    return yes;
}

void SyncRun::answerQuestion(int question, bool yes)
{
    {
        const std::lock_guard lock(m_mutex);
        // A late answer to question 1 is dropped while question 2 waits, as is a second answer to
        // the same question.
        if (!m_questionWaiting || question != m_lastQuestion)
            return;
        m_answer = yes;
        m_questionWaiting = false;
    }
    m_changed.notify_all();
}

bool SyncRun::questionWaiting(int question) const
{
    const std::lock_guard lock(m_mutex);
    return m_questionWaiting && !m_refuseQuestions && question == m_lastQuestion;
}

void SyncRun::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

SyncReport SyncRun::takeReport()
{
    wait();
    // The join makes the thread's writes visible without a lock. The exchange clears the error, so
    // it is raised only once.
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::move(m_report);
}
