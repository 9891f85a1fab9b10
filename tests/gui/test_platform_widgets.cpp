// The widget half of the platform layer: text conversion at the window
// boundary, the guard and its error box, the prompts, the timer and the arrows.
#include "forms/ansi.h"
#include "forms/guard.h"
#include "forms/prompts.h"
#include "forms/widgets.h"
#include "testenv.h"
#include "texts.h"
#include "winapi/errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// The 256 bytes include zero, so neither direction may treat its input as a zero-terminated
// string. The size check fixes one UTF-16 unit per byte, and the way back must give the same
// bytes, including those the code page leaves undefined.
TEST(Ansi, EveryByteRoundTrips)
{
    std::string all;
    // The counter is an int because a char type could not reach 256, and the loop would not end.
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const QString text = fromAnsi(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_EQ(toAnsi(text), all);
}

TEST(Ansi, CodePageCharacters)
{
    struct Row
    {
        const char *name;
        std::string ansi;
        QString unicode;
    } rows[] = {
        {"euro", "\x80", QString(QChar(0x20AC))},
        {"umlauts", "\xE4\xF6\xFC\xDF", QString::fromUtf8("äöüß")},
        {"quotes", "\x84x\x93", QString::fromUtf8("„x“")},
        {"undefined 81 stays a control", "\x81", QString(QChar(0x81))},
        {"utf8 bytes show as two characters", "Caf\xC3\xA9", QString::fromUtf8("CafÃ©")},
    };
    // Both directions are checked for each row. In the last one the bytes C3 A9 become the two
    // characters U+00C3 and U+00A9, which shows that fromAnsi does not try to recognise UTF-8.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fromAnsi(row.ansi), row.unicode);
        EXPECT_EQ(toAnsi(row.unicode), row.ansi);
    }
}

TEST(Ansi, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    // Omega has no place in the code page and turns into a single '?', although it takes two bytes
    // in the UTF-8 source.
    EXPECT_EQ(toAnsi(QString::fromUtf8("Ωmega")), "?mega");
    EXPECT_EQ(toAnsi(QString::fromUtf8("a😀b")), "a?b"); // one character, two UTF-16 units
}

class GuardTest : public ::testing::Test
{
protected:
    // The recorded boxes and the preset answers belong to Prompts as a whole and not to a window,
    // so they outlive a test. Unattended mode records a box without waiting for a click, and the
    // reset starts the test with empty lists.
    void SetUp() override
    {
        Prompts::setUnattended(true);
        Prompts::reset();
    }
    void TearDown() override { Prompts::reset(); }
    QWidget window;
};

// guarded() has to turn whatever the handler throws into one error box. The rows also pin the
// final character: a digit or letter, which sorts above '.' (0x2E), gets a full stop added, while
// '!' (0x21) and '.' itself stay as they are.
TEST_F(GuardTest, ErrorsEndInTheErrorBoxWithTheFullStopRule)
{
    struct Row
    {
        const char *name;
        // Wrapping the throw in a function lets one table hold unrelated exception types, down to
        // a plain int that has no message to show.
        std::function<void()> handler;
        std::string shown;
    } rows[] = {
        {"settings write error gets a full stop", [] { throw ESettingsWriteError("E:\\melodrop.ini"); },
         "In E:\\melodrop.ini kann nicht geschrieben werden."},
        {"last character a digit", [] { throw EInOutError(32); }, "E/A-Fehler 32."},
        {"conversion error ends with a quote, which sorts before '.'", [] { throw EConvertError("x1"); },
         "'x1' ist kein g\xFCltiger Integerwert."},
        {"message ending in '!' stays", [] { throw ESyncError("Halt!"); }, "Halt!"},
        {"message ending in '.' stays", [] { throw ESyncError("Schluss."); }, "Schluss."},
        {"foreign exception is shown too", [] { throw std::runtime_error("kaputt"); }, "kaputt."},
        {"anything else", [] { throw 42; }, std::string(texts::UnknownError) + "."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the box of the previous row would still be counted, and the size check
        // below would fail from the second row on.
        Prompts::reset();
        guarded(&window, row.handler);
        // This has to be an ASSERT, since front() on an empty list is undefined behaviour.
        ASSERT_EQ(Prompts::boxes().size(), 1u);
        const Prompts::Box &box = Prompts::boxes().front();
        // The shown text is compared as code page bytes, so the "\xFC" in the conversion row
        // stands for one ü.
        EXPECT_EQ(toAnsi(box.text), row.shown);
        EXPECT_EQ(box.caption, QStringLiteral("MelodropPC"));
        EXPECT_EQ(box.icon, Prompts::Icon::Error);
    }
}

// The guard catches but undoes nothing: both handlers raise steps before they end or throw, so it
// is 2 afterwards, and just the second one leaves a box.
TEST_F(GuardTest, AHandlerThatEndsWellShowsNothingAndWhatItDidBeforeAnErrorStays)
{
    int steps = 0;
    guarded(&window, [&] { ++steps; });
    EXPECT_TRUE(Prompts::boxes().empty());
    guarded(&window, [&] {
        ++steps;
        throw EInOutError(2);
        // never reached
    });
    EXPECT_EQ(steps, 2);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    // Code 2 has a wording of its own, unlike code 32 in the table above, which falls back to the
    // number. The full stop is added here too.
    EXPECT_EQ(toAnsi(Prompts::boxes().front().text), "Datei nicht gefunden.");
}

// makeBox hands back the box without running it, so its properties can be read with no event loop
// and no click.
TEST(MessageBoxes, OneOkButtonTheApplicationTitleAndTheIcon)
{
    struct Row
    {
        Prompts::Icon icon;
        QMessageBox::Icon shown;
    } rows[] = {
        {Prompts::Icon::None, QMessageBox::NoIcon},
        {Prompts::Icon::Warning, QMessageBox::Warning},
        {Prompts::Icon::Error, QMessageBox::Critical},
    };
    for (const Row &row : rows) {
        // The tags are there on purpose. With Qt's automatic format detection this text would be
        // taken for rich text and the tags would vanish, so file names or titles holding '<'
        // depend on the plain text format checked below.
        auto box = Prompts::makeBox(nullptr, QStringLiteral("<b>Abgeschlossen!</b>"), row.icon);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("MelodropPC"));
        EXPECT_EQ(box->icon(), row.shown);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), QStringLiteral("<b>Abgeschlossen!</b>"));
    }
}

TEST(MessageBoxes, TheWholeListBehindAGermanDetailsButton)
{
    auto box = Prompts::makeBox(nullptr, QStringLiteral("zehn Zeilen"), Prompts::Icon::Warning,
                                QStringLiteral("eins\nzwei"));
    EXPECT_EQ(box->detailedText(), QStringLiteral("eins\nzwei"));
    box->show();
    QStringList captions;
    // The captions are gathered while the box is shown, as the user would see them. The failure
    // message joins them with '|', so a wrong translation can be read directly from the test
    // output.
    for (QAbstractButton *button : box->buttons())
        captions << button->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Details einblenden..."))) << qPrintable(captions.join(u'|'));
    box->hide();

    auto plain = Prompts::makeBox(nullptr, QStringLiteral("kurz"), Prompts::Icon::Warning);
    // An empty details argument must not leave a button with nothing behind it: OK remains the
    // single button.
    EXPECT_TRUE(plain->detailedText().isEmpty());
    EXPECT_EQ(plain->buttons().size(), 1);
}

// The first half inspects the real question box for both defaults, the second half the unattended
// path with its queue of preset answers.
TEST(MessageBoxes, QuestionsAskJaOrNein)
{
    for (bool defaultYes : {true, false}) {
        auto box = Prompts::makeQuestion(nullptr, QStringLiteral("Sync abbrechen?"), defaultYes);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("MelodropPC"));
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->text(), QStringLiteral("Sync abbrechen?"));
        EXPECT_EQ(box->button(QMessageBox::Yes)->text(), QStringLiteral("Ja"));
        EXPECT_EQ(box->button(QMessageBox::No)->text(), QStringLiteral("Nein"));
        EXPECT_EQ(box->buttons().size(), 2);
        EXPECT_EQ(box->defaultButton(), box->button(defaultYes ? QMessageBox::Yes : QMessageBox::No));
        // Escape means Nein even when Ja is the default button, so dismissing the box cannot
        // confirm anything.
        EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
    }

    Prompts::setUnattended(true);
    Prompts::reset();
    Prompts::presetQuestion(true);
    Prompts::presetQuestion(false);
    EXPECT_EQ(Prompts::pendingAnswers(), 2);
    // Each call passes a default opposite to the expected result: preset true against default
    // false, then preset false against default true. The result therefore cannot have come from
    // the default. The third call finds the queue empty and gives false although its default is
    // Ja.
    EXPECT_TRUE(Prompts::question(nullptr, QStringLiteral("a?"), false));
    EXPECT_FALSE(Prompts::question(nullptr, QStringLiteral("b?"), true));
    EXPECT_FALSE(Prompts::question(nullptr, QStringLiteral("c?"), true)) << "unanswered: Nein";
    // The unanswered question is recorded as well, hence three entries for two presets. Index 1 is
    // "b?".
    ASSERT_EQ(Prompts::prompts().size(), 3u);
    EXPECT_EQ(Prompts::prompts()[1].kind, Prompts::Kind::Question);
    EXPECT_EQ(Prompts::prompts()[1].caption, QStringLiteral("MelodropPC"));
    EXPECT_EQ(Prompts::prompts()[1].text, QStringLiteral("b?"));
    EXPECT_TRUE(Prompts::boxes().empty()) << "questions are prompts, not boxes";
    Prompts::reset();
}

TEST(ProgressButtonTest, TheBarCoversTheDonePartOfTheFace)
{
    ProgressButton button;
    button.resize(81, 33);
    // A negative value means that no bar is shown, which keeps it apart from 0.0, a bar that has
    // just begun.
    EXPECT_LT(button.progress(), 0.0);
    struct Row
    {
        int done;
        int total;
        // Values outside the range are clamped: 5 of 4 gives 1.0 and -1 of 4 gives 0.0. A total of
        // 0 gives -1.0, so no bar appears and nothing is divided by zero.
        double shown;
    } rows[] = {{0, 4, 0.0}, {1, 4, 0.25}, {4, 4, 1.0}, {5, 4, 1.0}, {-1, 4, 0.0}, {3, 0, -1.0}};
    for (const Row &row : rows) {
        button.setProgress(row.done, row.total);
        EXPECT_DOUBLE_EQ(button.progress(), row.shown) << row.done << " / " << row.total;
    }

    // Half done: the left half of the face has the bar's colour, the right not.
    button.setProgress(1, 2);
    // grab() paints the widget into a pixmap without needing it on the screen.
    const QImage half = button.grab().toImage();
    // The same button without its bar is the reference picture. Comparing equal pixels of both
    // pictures leaves the bar as the one difference, whatever colours the style uses.
    button.clearProgress();
    const QImage none = button.grab().toImage();
    EXPECT_LT(button.progress(), 0.0);
    // At a device pixel ratio of 1 the picture is 81 by 33, so y is 25 and the sampled columns are
    // 12 and 69, well to either side of the middle at about 40. Going by the picture's own size
    // keeps the points inside it at other ratios.
    const int y = half.height() - 8;
    EXPECT_NE(half.pixel(12, y), none.pixel(12, y)) << "the bar in the done part";
    EXPECT_EQ(half.pixel(half.width() - 12, y), none.pixel(none.width() - 12, y)) << "nothing in the rest";
}

// Answers form a queue: each inputBox call takes the next one, and an empty queue counts as a
// cancel. The reset at the start matters, because an answer left by another test would shift all
// the later ones.
TEST(PromptSeam, PresetAnswersAreTakenInOrderAndBoxesAreRecorded)
{
    Prompts::setUnattended(true);
    Prompts::reset();
    Prompts::presetInput(QStringLiteral("E"));
    Prompts::presetInputCancel();
    Prompts::presetInput(QString(300, QLatin1Char('x')));
    EXPECT_EQ(Prompts::pendingAnswers(), 3);
    EXPECT_EQ(Prompts::inputBox(nullptr, "C", "P", "d"), QStringLiteral("E"));
    // A cancelled inputBox returns the default it was given, so its caller cannot tell this from
    // OK on an unchanged field. askInput exists for callers that must.
    EXPECT_EQ(Prompts::inputBox(nullptr, "C", "P", "d"), QStringLiteral("d"));
    // The preset of 300 characters is cut to 255, so an unattended answer obeys the same limit as
    // the real field.
    EXPECT_EQ(Prompts::inputBox(nullptr, "C", "P", "d").size(), 255) << "the field holds 255 characters";
    EXPECT_EQ(Prompts::inputBox(nullptr, "C", "P", "d"), QStringLiteral("d")) << "unanswered: cancelled";
    EXPECT_EQ(Prompts::pendingAnswers(), 0);
    ASSERT_EQ(Prompts::prompts().size(), 4u);
    EXPECT_EQ(Prompts::prompts()[0].caption, QStringLiteral("C"));
    EXPECT_EQ(Prompts::prompts()[0].text, QStringLiteral("P"));

    // Messages and warnings go into boxes(), apart from the four entries in prompts(), and differ
    // here by their icon.
    Prompts::message(nullptr, "m");
    Prompts::warning(nullptr, "w");
    ASSERT_EQ(Prompts::boxes().size(), 2u);
    EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::None);
    EXPECT_EQ(Prompts::boxes()[1].icon, Prompts::Icon::Warning);
    EXPECT_EQ(Prompts::boxes()[1].text, QStringLiteral("w"));
    Prompts::reset();
}

// The input box of the commands that must tell a cancel from an answer:
// "Abbrechen", Escape and the close box give nothing, OK the field's text,
// also when it is the default the box started with.
TEST(PromptSeam, AskInputTellsACancelFromAnAnswer)
{
    Prompts::reset();
    Prompts::setUnattended(true);
    Prompts::presetInputCancel();
    Prompts::presetInput(QStringLiteral("E"));
    // The same default "d" is passed, but a cancel now gives an empty optional instead of the
    // default.
    EXPECT_EQ(Prompts::askInput(nullptr, "C", "P", "d"), std::nullopt);
    EXPECT_EQ(Prompts::askInput(nullptr, "C", "P", "d"), QStringLiteral("E"));
    EXPECT_EQ(Prompts::askInput(nullptr, "C", "P", "d"), std::nullopt) << "unanswered: cancelled";
    ASSERT_EQ(Prompts::prompts().size(), 3u);
    EXPECT_EQ(Prompts::prompts()[0].defaultText, QStringLiteral("d"));

    // The real box, left in each way while it waits.
    Prompts::setUnattended(false);
    // One way of leaving the box, with the result askInput must return for it. OK on the untouched
    // default has to yield the text "Musik\", where the cancelling ways yield nullopt.
    struct Way
    {
        const char *name;
        std::function<void(InputBox &)> leave;
        std::optional<QString> answer;
    } ways[] = {
        {"OK on the default", [](InputBox &b) { b.okButton()->click(); }, QStringLiteral("Musik\\")},
        {"OK on a new text",
         [](InputBox &b) {
             b.edit()->setText(QStringLiteral("Pop"));
             b.okButton()->click();
         },
         QStringLiteral("Pop")},
        {"Abbrechen", [](InputBox &b) { b.cancelButton()->click(); }, std::nullopt},
        {"Escape",
         [](InputBox &b) {
             // sendEvent delivers at once and takes no ownership, so the event can live on the
             // stack.
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&b, &key);
         },
         std::nullopt},
        {"closing the window", [](InputBox &b) { b.close(); }, std::nullopt},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // askInput does not return until the box is left, so the test cannot act on it from the
        // line after the call. The timer fires inside the event loop of the waiting box, finds it
        // there and leaves it. It is declared inside the loop, so its references to the current
        // row stay valid.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<InputBox *>(window);
                // The box may exist before it is shown, so a tick that comes too early does
                // nothing and the next one tries again.
                if (box && box->isVisible()) {
                    // The timer is stopped before the box is left, so no later tick can act a
                    // second time on a box that is closing.
                    poll.stop();
                    EXPECT_EQ(box->edit()->text(), QStringLiteral("Musik\\")) << "starts with the default";
                    way.leave(*box);
                    return;
                }
            }
        });
        poll.start();
        EXPECT_EQ(Prompts::askInput(nullptr, "MelodropPC", "Unterverzeichnis", QStringLiteral("Musik\\")), way.answer);
    }
    // The unattended flag is shared by all tests in the process. Left off, a later test that
    // raises a prompt would wait for a user.
    Prompts::setUnattended(true);
    Prompts::reset();
}

// The result of openFile tells whether a file was chosen, and the dialog object holds the name. A
// cancel must leave that name alone, both the initial one and one chosen earlier.
TEST(PromptSeam, OpenDialogKeepsItsFileNameOnCancel)
{
    Prompts::setUnattended(true);
    Prompts::reset();
    OpenDialog dialog;
    dialog.setInitialPath(QStringLiteral("E:\\iTunes\\iTunes Music Library.xml"));
    Prompts::presetOpenFileCancel();
    EXPECT_FALSE(Prompts::openFile(nullptr, dialog));
    // The initial path is split: the name part shows as fileName() and the folder is where the
    // dialog opens, as the recorded prompt confirms below. After a choice fileName() is the full
    // path.
    EXPECT_EQ(dialog.fileName(), QStringLiteral("iTunes Music Library.xml"));
    Prompts::presetOpenFile(QStringLiteral("E:\\a.xml"));
    EXPECT_TRUE(Prompts::openFile(nullptr, dialog));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("E:\\a.xml"));
    // No answer is left in the queue, which counts as a cancel, so the file from the second call
    // stays.
    EXPECT_FALSE(Prompts::openFile(nullptr, dialog));
    EXPECT_EQ(dialog.fileName(), QStringLiteral("E:\\a.xml"));
    ASSERT_EQ(Prompts::prompts().size(), 3u);
    EXPECT_EQ(Prompts::prompts()[0].kind, Prompts::Kind::OpenFile);
    EXPECT_EQ(Prompts::prompts()[0].text, QStringLiteral("E:\\iTunes")) << "opens in the library's folder";
    Prompts::reset();
}

TEST(PromptSeam, ChosenFilesOnADriveGetTheirWindowsPath)
{
    TempWorld world;
    const auto root = world.mapDrive('E');
    TempWorld::writeFile(root / "iTunes" / "Bibliothek \xC3\xA4.xml", "x");
    // The native name is UTF-8 (C3 A4 for ä) and the Windows path is in the code page (E4), so the
    // conversion changes the encoding as well as the separators.
    EXPECT_EQ(windowsPathFromNative((root / "iTunes" / "Bibliothek \xC3\xA4.xml").string()),
              "E:\\iTunes\\Bibliothek \xE4.xml");
    // Through the link of the drive entry as well as through its target.
    EXPECT_EQ(windowsPathFromNative((world.windowsDir() / "drives" / "e:" / "iTunes" / "x.xml").string()),
              "E:\\iTunes\\x.xml");
    // Anywhere else it is on Z:, the file system's root.
    std::string elsewhere = (world.root() / "elsewhere.xml").string();
    // The expected path is built by hand: /tmp/w/elsewhere.xml, for example, becomes
    // Z:\tmp\w\elsewhere.xml.
    std::string onZ = "Z:" + elsewhere;
    std::replace(onZ.begin(), onZ.end(), '/', '\\');
    EXPECT_EQ(windowsPathFromNative(elsewhere), onZ);
    // Unless drives/ gives Z: to a folder: then no drive holds it, and it keeps its native form.
    world.mapDrive('Z');
    EXPECT_EQ(windowsPathFromNative(elsewhere), elsewhere);
}

TEST(InputBoxWindow, ButtonsFieldAndAnswers)
{
    // The default is not empty, so the text check further down shows that the field is filled from
    // the constructor.
    InputBox box(nullptr, QStringLiteral("Melodrop"), QStringLiteral("Frage"), QStringLiteral("vorgabe"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Melodrop"));
    EXPECT_EQ(box.promptLabel()->text(), QStringLiteral("Frage"));
    EXPECT_EQ(box.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(box.cancelButton()->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(box.edit()->maxLength(), 255);
    EXPECT_EQ(box.edit()->text(), QStringLiteral("vorgabe"));

    box.show();
    box.edit()->setText(QStringLiteral("G"));
    box.okButton()->click();
    EXPECT_EQ(box.answer(), QStringLiteral("G"));

    struct Way
    {
        const char *name;
        std::function<void(InputBox &)> leave;
        // Tells whether this way counts as OK. If so the answer is the field's text, otherwise it
        // is empty.
        bool confirmed;
    } ways[] = {
        {"Abbrechen", [](InputBox &b) { b.cancelButton()->click(); }, false},
        {"Escape",
         [](InputBox &b) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&b, &key);
         },
         false},
        {"closing the window", [](InputBox &b) { b.close(); }, false},
        {"Enter",
         [](InputBox &b) {
             // The key goes to the box itself and not to the field, so Return must confirm without
             // the field having handled it.
             QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(&b, &key);
         },
         true},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        InputBox other(nullptr, QStringLiteral("Melodrop"), QStringLiteral("Frage"), QString());
        other.show();
        // The field is given a text before the box is left, so an empty answer proves that a
        // cancel discards what was typed.
        other.edit()->setText(QStringLiteral("F"));
        way.leave(other);
        EXPECT_FALSE(other.isVisible());
        // QString compares a null and an empty string as equal, so this does not fix which of the
        // two a cancel gives.
        EXPECT_EQ(other.answer(), way.confirmed ? QStringLiteral("F") : QString());
    }
}

TEST(Timer, SwitchingOnARunningTimerKeepsItsPeriod)
{
    // With a period of a minute the timer cannot run out during the test, and the remaining time
    // alone shows whether the period was restarted.
    VclTimer timer(60000, true);
    ASSERT_TRUE(timer.isEnabled());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isEnabled());
    const int kept = timer.remainingTimeMs();
    // After at least 50 ms of sleep about 59950 ms should remain. The limit of 59960 leaves 10 ms
    // of slack, while a restarted period would read close to 60000 and fail.
    EXPECT_LE(kept, 60000 - 40) << "switching on again restarted the period";

    // The same measure sees a restart: off and on again begins a new period.
    timer.setEnabled(false);
    EXPECT_FALSE(timer.isEnabled());
    timer.setEnabled(true);
    EXPECT_GT(timer.remainingTimeMs(), 60000 - 40);
}

TEST(Arrows, APressReportsItsArrowOnlyWhenThePositionMoves)
{
    UpDown arrows;
    arrows.resize(8, 33);
    arrows.setMinimum(0);
    arrows.setMaximum(2);
    // Starting in the middle of 0 to 2 leaves one step up and two steps down before an end is
    // reached.
    arrows.setPosition(1);
    std::vector<UpDown::Arrow> reported;
    QObject::connect(&arrows, &UpDown::clicked, &arrows, [&](UpDown::Arrow a) { reported.push_back(a); });

    arrows.press(UpDown::Arrow::Up); // 1 -> 2
    arrows.press(UpDown::Arrow::Up); // at the top: nothing, no wrap-around
    EXPECT_EQ(arrows.position(), 2);
    arrows.press(UpDown::Arrow::Down); // 2 -> 1
    arrows.press(UpDown::Arrow::Down); // 1 -> 0
    arrows.press(UpDown::Arrow::Down); // at the bottom: nothing
    EXPECT_EQ(arrows.position(), 0);
    // Five presses give three reports, since the second Up and the third Down found the position
    // already at its end.
    EXPECT_EQ(reported, (std::vector<UpDown::Arrow>{UpDown::Arrow::Up, UpDown::Arrow::Down, UpDown::Arrow::Down}));

    // The mouse: the upper half is the upper arrow.
    reported.clear();
    // With a height of 33 the halves meet at about 16, so 4 hits the upper arrow and 28 the lower
    // one. The order matters: the position is 0 here, so Up must come first (0 -> 1) to leave room
    // for Down (1 -> 0). Down first would report nothing.
    for (int y : {4, 28}) {
        const QPointF at(4, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, arrows.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&arrows, &press);
        // On a release the set of buttons still held no longer contains the left one, hence
        // NoButton as the second button argument.
        QMouseEvent release(QEvent::MouseButtonRelease, at, arrows.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&arrows, &release);
    }
    EXPECT_EQ(reported, (std::vector<UpDown::Arrow>{UpDown::Arrow::Up, UpDown::Arrow::Down}));

    // Arrow keys are not used.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // Up is the key that can show something: at position 0 a handled Up would move to 1, while a
    // Down would change nothing either way.
    QApplication::sendEvent(&arrows, &key);
    EXPECT_EQ(arrows.position(), 0);
}

TEST(WindowSize, OuterSizeChangesByTheClientSizeAndStopsAtAWindowSystemMinimum)
{
    QWidget window;
    window.setFixedSize(300, 200);
    // The window has a fixed size, so the limits have to move along with the new size. The equal
    // minimum and maximum checked below show that it is still fixed at 295 by 200.
    EXPECT_TRUE(setOuterSize(&window, outerSize(&window) - QSize(5, 0)));
    EXPECT_EQ(outerSize(&window), QSize(295, 200));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    setWindowSystemMinimumForTesting(QSize(100, 198));
    // The request is 200 - 5 = 195, below the set minimum of 198. The window shrinks as far as it
    // can and the result is false, so false means "not the size asked for" and not "unchanged".
    EXPECT_FALSE(setOuterSize(&window, outerSize(&window) - QSize(0, 5)));
    EXPECT_EQ(outerSize(&window), QSize(295, 198));
    // The minimum is not tied to this window, so it is put back to keep it from limiting windows
    // in later tests.
    setWindowSystemMinimumForTesting(QSize());
}

} // namespace
