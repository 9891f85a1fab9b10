#include "logic/syncsession.h"

#include "texts.h"

#include <QEventLoop>

#include <cinttypes>
#include <cstdio>
#include <utility>

SyncSession::SyncSession(SyncFront &front, QObject *window) : m_front(front), m_window(window)
{ }

SyncSession::~SyncSession()
{
    // Its destructor cancels a run that still goes and waits for its end.
    m_run.reset();
}

void SyncSession::start(SyncRequest request)
{
    m_run = std::make_unique<SyncRun>(std::move(request));
    const int run = ++m_runNumber;
    auto ofThisRun = [this, run](auto handler) {
        return [this, run, handler](auto... args) {
            if (run == m_runNumber)
                m_front.runGuarded([&] { (this->*handler)(args...); });
        };
    };
    const SyncRun *sender = m_run.get();
    QObject::connect(sender, &SyncRun::readingLibrary, m_window, ofThisRun(&SyncSession::readingLibrary),
                     Qt::QueuedConnection);
    QObject::connect(sender, &SyncRun::copying, m_window, ofThisRun(&SyncSession::copying), Qt::QueuedConnection);
    QObject::connect(sender, &SyncRun::roomQuestion, m_window, ofThisRun(&SyncSession::roomQuestion),
                     Qt::QueuedConnection);
    QObject::connect(sender, &SyncRun::deleteQuestion, m_window, ofThisRun(&SyncSession::deleteQuestion),
                     Qt::QueuedConnection);
    QObject::connect(sender, &SyncRun::finished, m_window, ofThisRun(&SyncSession::finished), Qt::QueuedConnection);
    m_front.setRunInputsEnabled(false);
    readingLibrary();
    m_run->start();
}

void SyncSession::askToCancel()
{
    if (askCancelQuestion() && m_run)
        m_run->cancel();
    askDeferred();
}

bool SyncSession::allowClose()
{
    if (!m_run)
        return true;
    // One question at a time; a second close while the first waits is the
    // same request.
    if (m_asking || m_closing)
        return false;
    if (!askCancelQuestion()) {
        askDeferred();
        return false;
    }
    endForClose();
    return true;
}

// "Sync abbrechen?"; the answer alone, the caller acts on it.
bool SyncSession::askCancelQuestion()
{
    m_asking = true;
    const bool yes = m_front.ask(texts::CancelQuestion, true);
    m_asking = false;
    return yes;
}

void SyncSession::readingLibrary()
{
    m_front.showReadingLibrary();
}

void SyncSession::copying(int done, int total)
{
    if (m_run)
        m_front.showCopying(done, total);
}

void SyncSession::roomQuestion(int question, quint64 bytesNeeded, quint64 bytesFree)
{
    askRunQuestion(question,
                   texts::format(texts::NoRoomQuestion, megabytes(bytesNeeded, true), megabytes(bytesFree, false)));
}

void SyncSession::deleteQuestion(int question, int deletes, int copies)
{
    askRunQuestion(question, texts::format(texts::DeleteQuestion, deletes, copies));
}

// A question of the run's: answered "Nein" unasked while the window closes,
// kept for later while another question is open.
void SyncSession::askRunQuestion(int question, const std::string &text)
{
    if (!m_run || !m_run->questionWaiting(question))
        return;
    if (m_closing) {
        m_run->answerQuestion(question, false);
        return;
    }
    if (m_asking) {
        m_questionDeferred = RunQuestion{question, text};
        return;
    }
    m_asking = true;
    const bool yes = m_front.ask(text, false);
    m_asking = false;
    if (m_run)
        m_run->answerQuestion(question, yes);
    askDeferred();
}

// What arrived while a question was open, now that it is answered.
void SyncSession::askDeferred()
{
    if (m_asking)
        return;
    if (m_finishDeferred) {
        m_finishDeferred = false;
        m_questionDeferred.reset();
        finished();
        return;
    }
    if (m_questionDeferred) {
        const RunQuestion deferred = *m_questionDeferred;
        m_questionDeferred.reset();
        askRunQuestion(deferred.question, deferred.text);
    }
}

void SyncSession::finished()
{
    if (!m_run || m_closing)
        return;
    if (m_asking) {
        m_finishDeferred = true;
        return;
    }
    const std::unique_ptr<SyncRun> run = std::move(m_run);
    ++m_runNumber;
    m_questionDeferred.reset();
    m_front.showIdle();
    m_front.setRunInputsEnabled(true);
    // An error of the run is raised again here, so the window shows it on its
    // own thread as for any handler.
    m_front.runGuarded([this, &run] { m_front.showReport(run->takeReport()); });
}

// The window closes while a run goes and the user chose to end it: the run
// is cancelled and the window waits for its end, still repainting and
// animating its title, but taking no input. Its result is not shown; the
// window is going away.
void SyncSession::endForClose()
{
    m_closing = true;
    m_run->cancel();
    QEventLoop loop;
    QObject::connect(m_run.get(), &SyncRun::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (!m_run->hasEnded())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_run.reset();
    ++m_runNumber;
    m_finishDeferred = false;
    m_questionDeferred.reset();
    m_front.showIdle();
    m_front.setRunInputsEnabled(true);
    m_closing = false;
}

std::string megabytes(std::uint64_t bytes, bool roundUp)
{
    constexpr std::uint64_t tenth = 100000;
    const std::uint64_t tenths = bytes / tenth + (roundUp && bytes % tenth != 0 ? 1 : 0);
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ",%" PRIu64, tenths / 10, tenths % 10);
    return text;
}
