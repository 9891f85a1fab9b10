#pragma once
// The sync dialogue between a window and the run on its thread (SyncRun):
// the run's progress, its questions (room, deletes) and the question
// "Sync abbrechen?", cancel, the run's end, and a close during a run. The
// window only shows and asks, through SyncFront; what is asked when is
// decided here.
//
// Questions never stack: while one is open, what the run asks or ends waits
// until it is answered, and the run itself waits at its next file boundary.
// While the window closes, a question of the run's is answered "Nein"
// unasked, and the window waits for the run's end.
#include "logic/syncrun.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the session needs of the window that shows a run.
class SyncFront
{
public:
    virtual ~SyncFront() = default;
    virtual void showReadingLibrary() = 0;
    virtual void showCopying(int done, int total) = 0;
    // The Sync button as it is without a run.
    virtual void showIdle() = 0;
    // The commands that change what a run works on.
    virtual void setRunInputsEnabled(bool enabled) = 0;
    // A question with "Ja" and "Nein"; true for "Ja".
    virtual bool ask(const std::string &text, bool defaultYes) = 0;
    // The run's report, after its end.
    virtual void showReport(const SyncReport &report) = 0;
    // Last after a run's end, its report or error shown.
    virtual void runEnded() { }
    // Runs `call` as a handler of the window: an error it raises is shown.
    virtual void runGuarded(const std::function<void()> &call) = 0;
    // Runs `call` on the window's thread, later, in the order posted; called
    // from the run's thread.
    virtual void post(std::function<void()> call) = 0;
};

class SyncSession
{
public:
    explicit SyncSession(SyncFront &front);
    // Cancels a run that still goes and waits for its end.
    ~SyncSession();
    SyncSession(const SyncSession &) = delete;
    SyncSession &operator=(const SyncSession &) = delete;

    bool running() const { return m_run != nullptr; }
    void start(SyncRequest request);
    // Sync pressed during a run: "Sync abbrechen?", and "Ja" cancels it.
    void askToCancel();
    // The window is about to close: true when it may, with no run left
    // (none went, or "Ja" to "Sync abbrechen?" ended it); false when it stays.
    bool allowClose();

private:
    template <typename... Args>
    std::function<void(Args...)> onWindowThread(int run, void (SyncSession::*handler)(Args...));
    bool askCancelQuestion();
    void readingLibrary();
    void copying(int done, int total);
    void roomQuestion(int question, std::uint64_t bytesNeeded, std::uint64_t bytesFree);
    void deleteQuestion(int question, int deletes, int copies);
    void askRunQuestion(int question, const std::string &text);
    void askDeferred();
    void finished();
    void endForClose();

    SyncFront &m_front;
    // What the run's thread posted finds the session through this, and
    // nothing once the session is gone.
    std::shared_ptr<SyncSession *> m_self;
    // The run that goes; null when none does.
    std::unique_ptr<SyncRun> m_run;
    // What a run sent is delivered after it; the run's number keeps what a
    // run ended for a close still had under way away from a later run.
    int m_runNumber = 0;
    bool m_asking = false;
    bool m_finishDeferred = false;
    struct RunQuestion
    {
        int question;
        std::string text;
    };
    std::optional<RunQuestion> m_questionDeferred;
    // The window is being closed and waits for the cancelled run to end.
    bool m_closing = false;
};

// Bytes as megabytes of 1,000,000 bytes (as players and sticks are sold),
// with one decimal after a comma. Rounded up for what a run needs and down
// for what is free, so the shown figures never make a run look as if it fits.
std::string megabytes(std::uint64_t bytes, bool roundUp);
