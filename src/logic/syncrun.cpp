#include "logic/syncrun.h"

#include <QThread>

#include <utility>

namespace {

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

// Called on the run's thread. Emitting a signal of an object that lives on
// another thread only queues an event there, which is safe from any thread.
class SyncRun::Progress : public SyncProgress
{
public:
    explicit Progress(SyncRun &run) : m_run(run) { }

    void readingLibrary() override { emit m_run.readingLibrary(); }
    void copying(int done, int total) override { emit m_run.copying(done, total); }
    bool syncWithoutRoom(std::uint64_t bytesNeeded, std::uint64_t bytesFree) override
    {
        return m_run.ask([&](int question) {
            emit m_run.roomQuestion(question, static_cast<quint64>(bytesNeeded), static_cast<quint64>(bytesFree));
        });
    }
    bool confirmDeletes(int deletes, int copies) override
    {
        return m_run.ask([&](int question) { emit m_run.deleteQuestion(question, deletes, copies); });
    }

private:
    SyncRun &m_run;
};

SyncRun::SyncRun(SyncRequest request, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_progress(std::make_unique<Progress>(*this))
{ }

SyncRun::~SyncRun()
{
    if (m_thread) {
        cancel();
        m_thread->wait();
    }
}

void SyncRun::start()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("SyncRun"));
    connect(m_thread.get(), &QThread::finished, this, &SyncRun::finished, Qt::QueuedConnection);
    m_thread->start();
}

void SyncRun::run()
{
    SyncOptions options;
    options.progress = m_progress.get();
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
}

void SyncRun::cancel()
{
    m_cancel.store(true);
    {
        const std::lock_guard lock(m_mutex);
        m_refuseQuestions = true;
    }
    m_answered.notify_all();
}

bool SyncRun::ask(const std::function<void(int)> &emitQuestion)
{
    std::unique_lock lock(m_mutex);
    if (m_refuseQuestions)
        return false;
    const int question = ++m_lastQuestion;
    m_questionWaiting = true;
    m_answer = false;
    emitQuestion(question);
    m_answered.wait(lock, [this] { return !m_questionWaiting || m_refuseQuestions; });
    const bool yes = !m_questionWaiting && m_answer && !m_refuseQuestions;
    m_questionWaiting = false;
    return yes;
}

void SyncRun::answerQuestion(int question, bool yes)
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_questionWaiting || question != m_lastQuestion)
            return;
        m_answer = yes;
        m_questionWaiting = false;
    }
    m_answered.notify_all();
}

bool SyncRun::questionWaiting(int question) const
{
    const std::lock_guard lock(m_mutex);
    return m_questionWaiting && !m_refuseQuestions && question == m_lastQuestion;
}

bool SyncRun::hasEnded() const
{
    return m_thread && m_thread->isFinished();
}

void SyncRun::wait()
{
    if (m_thread)
        m_thread->wait();
}

SyncReport SyncRun::takeReport()
{
    wait();
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::move(m_report);
}
