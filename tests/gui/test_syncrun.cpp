// The sync run on its own thread, seen from the window: progress on the Sync
// button, the commands switched off and on, cancel and close during a run,
// the room question, the result boxes and the errors of a run. A scripted run
// stands in for the engine; it stops at gates that the test opens.
#include "formtest.h"

#include "logic/syncrun.h"
#include "scriptedrun.h"

#include <QFontInfo>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Sets a ScriptedRun in place of the sync function and looks at the window while that run stands
// at a numbered gate. A gate passed to script.open is where the run stops next, and
// ScriptedRun::All lets it go to its end. What the run reports reaches the window as queued calls,
// so the tests process events while they wait instead of blocking. Tests set the script's inputs,
// such as total, room, deletes, raise or report, before they press Sync, and read its answers once
// the run is over.
class SyncRunTest : public FormTest
{
protected:
    // The library has to exist although the scripted run does not read it, because Sync refuses to
    // start a run without it. The playlist "Mix" and the folder "Musik\" written here are what
    // later tests expect in the request and in melodrop.ini.
    void SetUp() override
    {
        FormTest::SetUp();
        player = mapPlayer('E');
        TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Musik\\\r\n");
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n");
        // Sync looks for the library file before it starts a run.
        TempWorld::writeFile(world.mapDrive('C') / "iTunes" / "iTunes Music Library.xml",
                             TempWorld::readFile(testData("gui-library.xml")));
        // The lambda holds this fixture's pointer and is set outside the fixture, so TearDown has
        // to take it out again before the test object is destroyed.
        setSyncFunctionForTesting(
            [this](const SyncRequest &request, const SyncOptions &options) { return script(request, options); });
    }

    void TearDown() override
    {
        // Nothing may wait at a gate when the form goes.
        script.open(ScriptedRun::All);
        FormTest::TearDown();
        setSyncFunctionForTesting({});
    }

    ProgressButton *syncButton() const { return control<ProgressButton>("Button1"); }
    QString syncText() const { return syncButton()->text(); }

    // Presses Sync and waits until the run stands at `gate`.
    void startAndStopAt(int gate)
    {
        // Set before the click, so that the run already knows its stopping point when it starts
        // and cannot pass the gate or stop at an earlier one.
        script.open(gate);
        syncButton()->click();
        ASSERT_TRUE(processEventsUntil([&] { return script.waitingAt() == gate; })) << "never reached gate " << gate;
    }

    // Lets the run go on to `gate` and waits until the button shows what the
    // run told before it.
    void goOnTo(int gate, const QString &shown)
    {
        // Gate and text are waited for together, because the run can stand at its gate before the
        // queued call with the last count has been handled by the window.
        script.open(gate);
        ASSERT_TRUE(processEventsUntil([&] { return script.waitingAt() == gate && syncText() == shown; }))
            << "button shows " << qPrintable(syncText()) << ", not " << qPrintable(shown);
    }

    // Picks the yes/no questions out of all prompts, in the order they came. The result holds
    // copies, so it stays valid after a Prompts::reset.
    std::vector<Prompts::Prompt> questions() const
    {
        std::vector<Prompts::Prompt> found;
        for (const Prompts::Prompt &prompt : Prompts::prompts())
            if (prompt.kind == Prompts::Kind::Question)
                found.push_back(prompt);
        return found;
    }

    ScriptedRun script;
    fs::path player;
};

// Records the Sync button's text after every queued call the window gets,
// so that each progress step is seen, not only the last one.
class ButtonTextRecorder : public QObject
{
public:
    explicit ButtonTextRecorder(QPushButton *button) : m_button(button) { }
    std::vector<QString> texts;

protected:
    // Sees a queued call just before the form handles it, when the button still has its old text.
    // That is why it only sets a flag and leaves the reading to look(). Returning false lets the
    // event go on to the form.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            m_pending = true;
        return false;
    }

public:
    // Called between events: the text the last queued call left.
    void look()
    {
        // Equal texts in a row are stored once. The empty() test has to come first, since back()
        // on an empty vector is undefined.
        if (m_pending && (texts.empty() || texts.back() != m_button->text()))
            texts.push_back(m_button->text());
        m_pending = false;
    }

private:
    // Not owned; the button has to outlive the last call of look().
    QPushButton *m_button;
    bool m_pending = false;
};

TEST_F(SyncRunTest, ProgressReachesTheButtonInOrderAndSyncReturnsAtTheEnd)
{
    // Set before the run starts; the tests that leave it alone count to 3.
    script.total = 4;
    start();
    const QFont syncFont = syncButton()->font();
    // If the font were not italic to begin with, the later check that the counts are shown without
    // italics would prove nothing.
    ASSERT_TRUE(syncFont.bold() && syncFont.italic());
    ButtonTextRecorder recorder(syncButton());
    // The filter sits on the form, since that is the receiver of the run's queued calls, while the
    // recorder reads the button.
    form->installEventFilter(&recorder);

    startAndStopAt(0);
    // \x85 is the ellipsis in Windows-1252: at gate 0 no count has been told yet.
    EXPECT_EQ(toAnsi(syncText()), "\x85");
    EXPECT_LT(syncButton()->progress(), 0.0) << "no bar while the library is read";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no wait cursor during a run";

    // Gate 2 comes after the first title is done, so 1 of 4 gives a bar of 0.25.
    goOnTo(2, QStringLiteral("1 / 4"));
    EXPECT_DOUBLE_EQ(syncButton()->progress(), 0.25);
    EXPECT_FALSE(syncButton()->font().italic()) << "the counts in the form's font, to fit the button";

    // The rest without stops: every count still reaches the window, in order.
    script.open(ScriptedRun::All);
    while (form->syncRunning()) {
        // Events are handled in short batches with a look after each, so that as few texts as
        // possible are overwritten before they are recorded.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        recorder.look();
        // processEvents returns at once when nothing is pending, so without the pause the loop
        // would spin at full load.
        QThread::msleep(1);
    }
    recorder.look();
    form->removeEventFilter(&recorder);

    const std::vector<QString> expected{QStringLiteral("\u2026"), QStringLiteral("0 / 4"), QStringLiteral("1 / 4"),
                                        QStringLiteral("2 / 4"),  QStringLiteral("3 / 4"), QStringLiteral("4 / 4"),
                                        QStringLiteral("Sync")};
    const std::vector<QString> seen = recorder.texts;
    ASSERT_FALSE(seen.empty());
    // Several calls may arrive between two looks; what was seen must still be
    // the expected sequence with none out of order.
    auto next = expected.begin();
    // Each search starts where the last one ended, so texts may be skipped but never go back. Seen
    // "1 / 4", "4 / 4", "Sync" passes; after "3 / 4" a "2 / 4" is no longer found, the search
    // reaches the end and the test fails.
    for (const QString &text : seen) {
        next = std::find(next, expected.end(), text);
        ASSERT_NE(next, expected.end()) << "out of order or unknown: " << qPrintable(text);
    }
    EXPECT_EQ(seen.back(), QStringLiteral("Sync"));
    EXPECT_EQ(syncButton()->font(), syncFont);
    EXPECT_LT(syncButton()->progress(), 0.0);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), "Abgeschlossen!\n4 kopiert, 0 gel\xF6scht, 0 schon vorhanden.");
}

TEST_F(SyncRunTest, CommandsThatChangeTheRunsInputsAreOffWhileItGoes)
{
    start();
    chooser->show();
    // Looked up in the chooser, because its button has the same object name as the Sync button on
    // the form.
    QPushButton *choose = chooser->findChild<QPushButton *>(QStringLiteral("Button1"));
    ASSERT_NE(choose, nullptr);
    const std::vector<QPushButton *> inputs{control<QPushButton>("Button2"), control<QPushButton>("Button3"),
                                            control<QPushButton>("Button4"), control<QPushButton>("Button5"), choose};

    // A run can end with a report or with an exception, and both ways have to switch the buttons
    // on again.
    for (const char *ending : {"report", "error"}) {
        SCOPED_TRACE(ending);
        if (std::string(ending) == "error")
            script.raise = [] { throw EInOutError(5); };
        // On the second pass this also takes back the ScriptedRun::All of the first one, so the
        // run stops at gate 1 again.
        startAndStopAt(1);
        for (QPushButton *button : inputs)
            EXPECT_FALSE(button->isEnabled()) << qPrintable(button->objectName());
        // Sync (to cancel) and the arrows (compact mode) stay usable.
        EXPECT_TRUE(syncButton()->isEnabled());
        EXPECT_TRUE(upDown()->isEnabled());

        script.open(ScriptedRun::All);
        finishSync();
        for (QPushButton *button : inputs)
            EXPECT_TRUE(button->isEnabled()) << qPrintable(button->objectName());
        EXPECT_EQ(syncText(), QStringLiteral("Sync"));
    }
}

TEST_F(SyncRunTest, ClickDuringARunAsksAndJaCancels)
{
    struct Case
    {
        const char *what;
        bool answer;
        std::string box;
    };
    // Both answers are given at the same point, with one title copied. "Ja" therefore ends at 1 of
    // 3, while "Nein" lets the run go on to all 3.
    for (const Case &c : {
             Case{"Ja", true, "Abgebrochen: 1 von 3 Titeln kopiert.\n1 kopiert, 0 gel\xF6scht, 0 schon vorhanden."},
             Case{"Nein", false, "Abgeschlossen!\n3 kopiert, 0 gel\xF6scht, 0 schon vorhanden."},
         }) {
        SCOPED_TRACE(c.what);
        // The form is kept from case to case, so the second one also shows that a new run can
        // start after a cancelled one.
        if (!form)
            start();
        Prompts::reset();
        startAndStopAt(1);
        goOnTo(2, QStringLiteral("1 / 3"));

        // The question is asked and answered inside click(), so the answer has to be there
        // beforehand.
        Prompts::presetQuestion(c.answer);
        syncButton()->click();
        ASSERT_EQ(questions().size(), 1u);
        EXPECT_EQ(questions()[0].caption, QStringLiteral("MelodropPC"));
        EXPECT_EQ(questions()[0].text, QStringLiteral("Sync abbrechen?"));
        EXPECT_TRUE(Prompts::boxes().empty()) << "the click itself ends nothing";

        // The click only asks for the cancel. The run is still at its gate and has to go on before
        // it can end and bring its box.
        script.open(ScriptedRun::All);
        finishSync();
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), c.box);
        EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::None);
        EXPECT_EQ(syncText(), QStringLiteral("Sync"));
        script.open(0);
    }
}

TEST_F(SyncRunTest, ClosingDuringARunAsksJaEndsTheRunThenFormCloseRuns)
{
    start();
    form->show();
    startAndStopAt(1);
    // Changed only after the run has begun, because the start of a run stores the playlist too.
    // "Neu" in melodrop.ini can then come only from closing the window.
    form->setPlaylistName("Neu");

    Prompts::presetQuestion(true);
    // No gate is opened here: the cancel alone has to free the waiting run, and close() returns
    // when the run is over.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->syncRunning()) << "the run ended before the window closed";
    // -1 means that no run stands at a gate.
    EXPECT_EQ(script.waitingAt(), -1);
    ASSERT_EQ(questions().size(), 1u);
    EXPECT_EQ(questions()[0].text, QStringLiteral("Sync abbrechen?"));
    // FormClose as always; no result box for a window that goes away.
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "Neu");
    EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();
    // Nothing the run sent reaches the window later.
    QCoreApplication::processEvents();
    EXPECT_EQ(syncText(), QStringLiteral("Sync"));
}

TEST_F(SyncRunTest, ClosingDuringARunAnsweredNeinKeepsWindowAndRun)
{
    start();
    form->show();
    startAndStopAt(1);
    form->setPlaylistName("Neu");

    Prompts::presetQuestion(false);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->syncRunning());
    // "Mix" is what was stored when the run started; a FormClose would have replaced it with
    // "Neu".
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "Mix") << "FormClose did not run";

    script.open(ScriptedRun::All);
    finishSync();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), "Abgeschlossen!\n3 kopiert, 0 gel\xF6scht, 0 schon vorhanden.");
}

TEST_F(SyncRunTest, TheRoomQuestionHoldsTheRunUntilAnswered)
{
    // Sizes are in bytes and shown in units of 1,000,000 with one decimal. 123456789 is 123.45…
    // and goes up to 123,5, while 12345678 is 12.34… and goes down to 12,3. With 5000000 against
    // 4999999 the one missing byte still shows, as 5,0 and 4,9. The last case is beyond
    // 4294967295, the largest 32-bit value, so the sizes must stay 64 bits wide all the way to the
    // text.
    struct Case
    {
        const char *what;
        std::uint64_t needed;
        std::uint64_t free;
        bool answer;
        const char *question;
    };
    const std::string ask = "Auf dem Player ist nicht genug Platz: ";
    for (const Case &c : {
             Case{"Ja", 123456789, 12345678, true, "123,5 MB n\xF6tig, 12,3 MB frei."},
             Case{"Nein", 5000000, 4999999, false, "5,0 MB n\xF6tig, 4,9 MB frei."},
             // Needed is rounded up, free down: never "0,0 MB nötig".
             Case{"a few bytes", 1, 0, false, "0,1 MB n\xF6tig, 0,0 MB frei."},
             Case{"beyond 4 GB", 5000000000ULL, 4000000000ULL, true, "5000,0 MB n\xF6tig, 4000,0 MB frei."},
         }) {
        SCOPED_TRACE(c.what);
        if (!form)
            start();
        // Clears the prompts of the case before, so that the count of one question below is this
        // run's own.
        Prompts::reset();
        script.room = {c.needed, c.free};
        Prompts::presetQuestion(c.answer);
        script.open(ScriptedRun::All);
        sync();
        ASSERT_EQ(questions().size(), 1u);
        EXPECT_EQ(questions()[0].caption, QStringLiteral("MelodropPC"));
        EXPECT_EQ(toAnsi(questions()[0].text), ask + c.question + " Trotzdem synchronisieren?");
        EXPECT_EQ(script.roomAnswer(), c.answer);
    }
}

TEST_F(SyncRunTest, ARoomQuestionWhileTheWindowClosesIsAnsweredNein)
{
    script.room = {2000000, 1000000};
    start();
    form->show();
    // Gate 0 lies before the room question, so the cancel is already given when the run comes to
    // ask.
    startAndStopAt(0);
    Prompts::presetQuestion(true); // "Sync abbrechen?"
    // While it closes, the window waits for the run to end. If the run in turn waited for an
    // answer from that window, neither could go on, so the question has to be answered without a
    // box.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(script.roomAnswer(), false);
    ASSERT_EQ(questions().size(), 1u) << "the closing window asks nothing more";
    EXPECT_EQ(questions()[0].text, QStringLiteral("Sync abbrechen?"));
}

TEST_F(SyncRunTest, ARoomQuestionAfterCancelIsAnsweredNeinWithoutAsking)
{
    script.room = {2000000, 1000000};
    start();
    startAndStopAt(0);
    Prompts::presetQuestion(true);
    syncButton()->click();
    // As no gate was opened after the click, the cancel itself has to let the run go on from gate
    // 0.
    finishSync();
    EXPECT_EQ(script.roomAnswer(), false);
    EXPECT_EQ(questions().size(), 1u) << "only \"Sync abbrechen?\"";
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(toAnsi(Prompts::boxes()[0].text),
              "Abgebrochen: 0 von 3 Titeln kopiert.\n0 kopiert, 0 gel\xF6scht, 0 schon vorhanden.");
}

TEST_F(SyncRunTest, TheDeleteQuestionHoldsTheRunUntilAnswered)
{
    // The numbers in the question come from deletes and copies, those in the result from the
    // script's own 3 titles. That is why "Nein" says 0 of 3 although its question spoke of 0
    // copies, and the closed box 0 of 3 after a question about 7. A closed box has to count as
    // "Nein", so that nothing is deleted without a clear yes.
    struct Case
    {
        const char *what;
        int deletes;
        int copies;
        std::optional<bool> preset; // empty: the box is closed
        bool answer;
        const char *result;
    };
    for (const Case &c : {
             Case{"Ja", 20, 3, true, true, "Abgeschlossen!\n3 kopiert, 0 gel\xF6scht, 0 schon vorhanden."},
             Case{"Nein", 250, 0, false, false,
                  "Abgebrochen: 0 von 3 Titeln kopiert.\n0 kopiert, 0 gel\xF6scht, 0 schon vorhanden."},
             Case{"box closed", 21, 7, std::nullopt, false,
                  "Abgebrochen: 0 von 3 Titeln kopiert.\n0 kopiert, 0 gel\xF6scht, 0 schon vorhanden."},
         }) {
        SCOPED_TRACE(c.what);
        if (!form)
            start();
        Prompts::reset();
        script.deletes = {c.deletes, c.copies};
        // With no preset after the reset above, the question gets no answer, which stands for a
        // closed box.
        if (c.preset)
            Prompts::presetQuestion(*c.preset);
        script.open(ScriptedRun::All);
        sync();
        ASSERT_EQ(questions().size(), 1u);
        EXPECT_EQ(questions()[0].caption, QStringLiteral("MelodropPC"));
        EXPECT_EQ(toAnsi(questions()[0].text), std::to_string(c.deletes) + " Titel werden vom Player gel\xF6scht und "
                                                   + std::to_string(c.copies) + " kopiert. Fortfahren?");
        EXPECT_EQ(script.deleteAnswer(), c.answer);
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), c.result);
    }
}

// A delete question that comes while "Sync abbrechen?" is open waits for it,
// and after a "Ja" there is nothing more to ask: the answer is "Nein".
TEST_F(SyncRunTest, ADeleteQuestionDuringTheCancelQuestionIsAnsweredNeinAfterACancel)
{
    script.deletes = {40, 1};
    start();
    // The run is held before its delete question, so that the cancel comes first.
    startAndStopAt(0);
    Prompts::presetQuestion(true);
    syncButton()->click();
    finishSync();
    EXPECT_EQ(script.deleteAnswer(), false);
    EXPECT_EQ(questions().size(), 1u) << "only \"Sync abbrechen?\"";
}

// Sync stores the playlist on the player as it starts, as the chooser does.
TEST_F(SyncRunTest, SyncStoresThePlaylistOnThePlayer)
{
    start();
    form->setPlaylistName("Andere Liste");
    // Setting the name on the form does not write it yet, so the new value below is stored by the
    // press.
    ASSERT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "Mix");
    script.open(ScriptedRun::All);
    sync();
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "Andere Liste");
    // Only the playlist's key may change; the folder next to it in the same section has to
    // survive.
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "PATHTO"), "Musik\\");
}

// Builds the report of a finished run over 20 titles of which the first count ones were not found:
// failures(12) gives 12 missing and 8 copied. count has to be from 0 to 20, or copiedCount would
// become negative.
SyncReport failures(int count)
{
    SyncReport report;
    report.entryCount = 20;
    report.notCopiedCount = count;
    report.copiedCount = 20 - count;
    for (int i = 1; i <= count; ++i)
        report.notCopied.push_back({"Titel " + std::to_string(i) + ".mp3", NotCopiedReason::SourceMissing,
                                    "/pc/Titel " + std::to_string(i) + ".mp3"});
    return report;
}

TEST_F(SyncRunTest, ResultBoxes)
{
    // The 2 copied and 7 already there make up the 9 entries; the 3 deleted are counted apart from
    // them.
    SyncReport counts;
    counts.entryCount = 9;
    counts.copiedCount = 2;
    counts.deletedCount = 3;
    counts.alreadyThereCount = 7;
    // A cancelled run that also has failures: the cancel wins, so neither the warning icon nor the
    // details are expected. The box says 4 of 12 because it counts against plannedCopies, not
    // against the 20 entries.
    SyncReport cancelledWithFailures = failures(2);
    cancelledWithFailures.cancelled = true;
    cancelledWithFailures.plannedCopies = 12;
    cancelledWithFailures.copiedCount = 4;

    std::string tenLines;
    std::string twelveDetails;
    for (int i = 1; i <= 12; ++i) {
        const std::string title = "Titel " + std::to_string(i) + ".mp3";
        // The box lists at most ten titles, and with twelve an ellipsis line follows them. Each
        // line here starts with its line break, so after a heading that ends in one an empty line
        // appears.
        if (i <= 10)
            tenLines += "\n" + title + " (Quelle fehlt)";
        // Line breaks stand between the entries only, and each entry also has the path. Cutting
        // this text before "\nTitel 11" gives the details for exactly ten titles.
        twelveDetails += (i > 1 ? "\n" : "") + title + " (Quelle fehlt: /pc/" + title + ")";
    }
    struct Case
    {
        const char *what;
        SyncReport report;
        Prompts::Icon icon;
        std::string text;
        std::string details;
    };
    for (const Case &c : {
             Case{"every title there", counts, Prompts::Icon::None,
                  "Abgeschlossen!\n2 kopiert, 3 gel\xF6scht, 7 schon vorhanden.", ""},
             Case{"one title missing", failures(1), Prompts::Icon::Warning,
                  "Abgeschlossen, aber 1 von 20 Titeln wurde nicht kopiert:\n1 \xD7 Quelle fehlt\n\n"
                  "Titel 1.mp3 (Quelle fehlt)\n\n19 kopiert, 0 gel\xF6scht, 0 schon vorhanden.",
                  "Titel 1.mp3 (Quelle fehlt: /pc/Titel 1.mp3)"},
             Case{"ten titles missing: all in the box", failures(10), Prompts::Icon::Warning,
                  "Abgeschlossen, aber 10 von 20 Titeln wurden nicht kopiert:\n10 \xD7 Quelle fehlt\n" + tenLines
                      + "\n\n10 kopiert, 0 gel\xF6scht, 0 schon vorhanden.",
                  twelveDetails.substr(0, twelveDetails.find("\nTitel 11"))},
             Case{"twelve titles missing: the whole list behind the details", failures(12), Prompts::Icon::Warning,
                  "Abgeschlossen, aber 12 von 20 Titeln wurden nicht kopiert:\n12 \xD7 Quelle fehlt\n" + tenLines
                      + "\n\x85\n\n8 kopiert, 0 gel\xF6scht, 0 schon vorhanden.",
                  twelveDetails},
             Case{"cancelled", cancelledWithFailures, Prompts::Icon::None,
                  "Abgebrochen: 4 von 12 Titeln kopiert.\n4 kopiert, 0 gel\xF6scht, 0 schon vorhanden.", ""},
         }) {
        SCOPED_TRACE(c.what);
        if (!form)
            start();
        Prompts::reset();
        // The run hands back this report in place of one counted from its own titles.
        script.report = c.report;
        script.open(ScriptedRun::All);
        sync();
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        const Prompts::Box &box = Prompts::boxes()[0];
        EXPECT_EQ(box.caption, QStringLiteral("MelodropPC"));
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(toAnsi(box.text), c.text);
        EXPECT_EQ(toAnsi(box.details), c.details);
    }
}

TEST_F(SyncRunTest, AnErrorOfTheRunReachesTheErrorBoxOnTheWindowThread)
{
    // The exceptions are thrown in the scripted run, on its own thread, and have to be carried
    // over to the window to become a box. An error number gets its German text, and a foreign
    // exception keeps its what() text with a full stop added: "kaputt" becomes "kaputt.".
    struct Case
    {
        const char *what;
        std::function<void()> raise;
        std::string message;
    };
    for (const Case &c : {
             Case{"disk full", [] { throw EInOutError(101); }, "Zu wenig Speicherplatz."},
             Case{"conversion", [] { throw EConvertError("$zz"); }, "'$zz' ist kein g\xFCltiger Integerwert."},
             Case{"not the tool's own", [] { throw std::runtime_error("kaputt"); }, "kaputt."},
         }) {
        SCOPED_TRACE(c.what);
        if (!form)
            start();
        Prompts::reset();
        script.raise = c.raise;
        script.open(ScriptedRun::All);
        sync();
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::Error);
        EXPECT_EQ(toAnsi(Prompts::boxes()[0].text), c.message);
        // After an error the window has to be as usable as after a good run, which the next case
        // relies on when it presses Sync on the same form.
        EXPECT_EQ(syncText(), QStringLiteral("Sync"));
        EXPECT_TRUE(control<QPushButton>("Button2")->isEnabled());
    }
}

TEST_F(SyncRunTest, TheRunGetsTheLabelsAndThePlaylistFileSetting)
{
    // Just the exact value "0" switches the playlist file off. A missing or empty value, "00" and
    // a word all leave it on, so the setting is compared as text and not as a number.
    struct Case
    {
        const char *what;
        const char *settings;
        bool playlistFile;
    };
    for (const Case &c : {
             Case{"missing", "", true},
             Case{"0", "[Melodrop]\r\nM3U=0\r\n", false},
             Case{"1", "[Melodrop]\r\nM3U=1\r\n", true},
             Case{"empty", "[Melodrop]\r\nM3U=\r\n", true},
             Case{"00", "[Melodrop]\r\nM3U=00\r\n", true},
             Case{"nein", "[Melodrop]\r\nM3U=nein\r\n", true},
         }) {
        SCOPED_TRACE(c.what);
        if (!form)
            start();
        // Written while the form is already up, so the setting has to be read again at each press
        // and not once at start-up.
        writePcSettings(std::string("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n") + c.settings);
        script.open(ScriptedRun::All);
        sync();
        EXPECT_EQ(script.sawPlaylistFile(), c.playlistFile);
    }
    // The request of the last run; drive, playlist and folder have to match the player that SetUp
    // prepared.
    const SyncRequest request = script.request();
    EXPECT_EQ(request.libraryPath, "C:\\iTunes\\iTunes Music Library.xml");
    EXPECT_EQ(request.playerDrive, "E:");
    EXPECT_EQ(request.playlistName, "Mix");
    EXPECT_EQ(request.subDirectory, "Musik\\");
}

TEST_F(SyncRunTest, TheWindowGoingAwayDuringARunEndsItFirst)
{
    start();
    // Gate 1 is never opened, so the form's destruction has to cancel the run and wait for its
    // end. Otherwise the run would go on and send its calls to a window that no longer exists.
    startAndStopAt(1);
    // As at the program's end without a close: nothing may outlive the window.
    form.reset();
    EXPECT_EQ(script.waitingAt(), -1);
}

} // namespace
