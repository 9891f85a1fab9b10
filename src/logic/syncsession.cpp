#include "logic/syncsession.h"

#include "texts.h"

#include <cinttypes>
#include <cstdio>
#include <tuple>
#include <utility>

SyncSession::SyncSession(SyncFront &front) : m_front(front), m_self(std::make_shared<SyncSession *>(this))
{ }

SyncSession::~SyncSession()
{
    // Its destructor cancels a run that still goes and waits for its end.
    m_run.reset();
}

// A call of the run's thread, posted to the window thread: it reaches
// `handler` there when the session is still there and the run is still its
// current one, through the window's guard.
template <typename... Args>
std::function<void(Args...)> SyncSession::onWindowThread(int run, void (SyncSession::*handler)(Args...))
{
    std::weak_ptr<SyncSession *> self = m_self;
    SyncFront *front = &m_front;
    return [self, front, run, handler](Args... args) {
        front->post([self, run, handler, args = std::make_tuple(args...)] {
            const std::shared_ptr<SyncSession *> session = self.lock();
            if (!session || (*session)->m_runNumber != run)
                return;
            SyncSession &s = **session;
            s.m_front.runGuarded([&] { std::apply([&](auto... a) { (s.*handler)(a...); }, args); });
        });
    };
}

void SyncSession::start(SyncRequest request)
{
    const int run = ++m_runNumber;
    SyncRunCalls calls;
    calls.readingLibrary = onWindowThread(run, &SyncSession::readingLibrary);
    calls.copying = onWindowThread(run, &SyncSession::copying);
    calls.roomQuestion = onWindowThread(run, &SyncSession::roomQuestion);
    calls.deleteQuestion = onWindowThread(run, &SyncSession::deleteQuestion);
    calls.finished = onWindowThread(run, &SyncSession::finished);
    m_run = std::make_unique<SyncRun>(std::move(request), std::move(calls));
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

// "Sync abbrechen?"; the run waits at its next file boundary meanwhile, so
// that "Nein" goes on where it stopped and "Ja" leaves no more copies than
// the button showed. The answer alone; the caller acts on it.
bool SyncSession::askCancelQuestion()
{
    m_asking = true;
    if (m_run)
        m_run->hold(true);
    const bool yes = m_front.ask(texts::CancelQuestion, true);
    m_asking = false;
    if (m_run) {
        if (yes)
            m_run->cancel();
        m_run->hold(false);
    }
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

void SyncSession::roomQuestion(int question, std::uint64_t bytesNeeded, std::uint64_t bytesFree)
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
    m_front.runGuarded([this] { m_front.runEnded(); });
}

// The window closes while a run goes and the user chose to end it: the run
// is cancelled and the window waits for its end, which comes after the file
// in hand (a copy stops within its file). Its result is not shown; the
// window is going away.
void SyncSession::endForClose()
{
    m_closing = true;
    m_run->cancel();
    m_run->wait();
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
