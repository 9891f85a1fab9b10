// Compact mode: the arrows, the shrink (Timer2Timer) and the restore
// (Timer3Timer), stepped by hand. The offscreen platform gives a shown window
// a thin frame, known only once it is shown, as a window manager does.
#include "formtest.h"

#include <QWindow>

namespace fs = std::filesystem;

namespace {

class CompactTest : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        start();
        form->show();
        created = outer();
    }

    // Ticks a running timer until it switches itself off; the number of ticks.
    int run(const char *timerName, void (TForm1::*step)())
    {
        int ticks = 0;
        while (timer(timerName)->isEnabled()) {
            (form.get()->*step)();
            ++ticks;
            if (ticks > 1000) {
                ADD_FAILURE() << timerName << " never stops";
                break;
            }
        }
        return ticks;
    }
    int shrink() { return run("Timer2", &TForm1::Timer2Timer); }
    int restore() { return run("Timer3", &TForm1::Timer3Timer); }

    QSize outer() const { return outerSize(form.get()); }
    QPoint at(const char *name) const { return control(name)->pos(); }
    bool label1Shown() const { return control("Label1")->isVisibleTo(form.get()); }
    std::string storedMode() const { return profileValue("melodrop.ini", "Melodrop", "FensterModus"); }

    QSize created;

    // The window system gives the window this client size, as a window
    // manager's late answer does, past the window's own fixed size.
    void report(QSize client)
    {
        // The test steps the animation itself: no tick of the real timers
        // while the report is delivered.
        const bool shrinking = timer("Timer2")->isEnabled();
        const bool restoring = timer("Timer3")->isEnabled();
        timer("Timer2")->setEnabled(false);
        timer("Timer3")->setEnabled(false);
        form->windowHandle()->resize(client);
        QCoreApplication::processEvents();
        timer("Timer2")->setEnabled(shrinking);
        timer("Timer3")->setEnabled(restoring);
    }

    // Makes the window's outer size `size` as created.
    void createdAt(QSize size)
    {
        ASSERT_TRUE(setOuterSize(form.get(), size));
        NormalHeight = size.height();
        NormalWidth = size.width();
    }
};

TEST_F(CompactTest, ArrowsStoreTheModeAndSwitchTheTimers)
{
    upDown()->press(UpDown::Arrow::Up);
    EXPECT_EQ(storedMode(), "mini");
    EXPECT_TRUE(timer("Timer2")->isEnabled());
    EXPECT_FALSE(timer("Timer3")->isEnabled());
    EXPECT_EQ(upDown()->position(), 41);

    upDown()->press(UpDown::Arrow::Down);
    EXPECT_EQ(storedMode(), "norma");
    EXPECT_FALSE(timer("Timer2")->isEnabled());
    EXPECT_TRUE(timer("Timer3")->isEnabled());
    EXPECT_EQ(upDown()->position(), 40);
}

TEST_F(CompactTest, NormalSizeCountsTheFrameOnceTheWindowIsShown)
{
    const QSize frame = created - form->size();
    EXPECT_EQ(form->size(), QSize(550, 262));
    EXPECT_EQ(QSize(NormalWidth, NormalHeight), created);
    EXPECT_EQ(QSize(NormalWidth, NormalHeight), QSize(550, 262) + frame);
    form->hide();
    form->show();
    EXPECT_EQ(QSize(NormalWidth, NormalHeight), created) << "counted once";
}

TEST_F(CompactTest, ShrinkAndRestoreReturnExactlyToTheCreatedSize)
{
    upDown()->press(UpDown::Arrow::Up);
    shrink();
    EXPECT_LE(outer().height(), 70);
    EXPECT_GE(outer().height(), 66);
    EXPECT_LE(outer().width(), 118);
    EXPECT_GE(outer().width(), 114);
    EXPECT_FALSE(label1Shown());
    // The controls travelled with the bottom right corner.
    const QPoint moved(outer().width() - created.width(), outer().height() - created.height());
    EXPECT_EQ(at("Button1"), QPoint(448, 224) + moved);
    EXPECT_EQ(at("UpDown1"), QPoint(536, 224) + moved);

    upDown()->press(UpDown::Arrow::Down);
    restore();
    EXPECT_EQ(outer(), created);
    EXPECT_EQ(form->size(), QSize(550, 262));
    EXPECT_EQ(at("Button1"), QPoint(448, 224));
    EXPECT_EQ(at("UpDown1"), QPoint(536, 224));
    EXPECT_TRUE(label1Shown());
}

TEST_F(CompactTest, AnOuterSizeOf550By262Takes125TicksEachWay)
{
    createdAt(QSize(550, 262));
    upDown()->press(UpDown::Arrow::Up);
    // 262 -> 67 in 39 height steps, 550 -> 115 in 87 width steps; the 39th
    // tick takes the first width step too.
    EXPECT_EQ(shrink(), 125);
    EXPECT_EQ(outer(), QSize(115, 67));
    EXPECT_EQ(at("Button1"), QPoint(13, 29));
    EXPECT_EQ(at("UpDown1"), QPoint(101, 29));

    upDown()->press(UpDown::Arrow::Down);
    EXPECT_EQ(restore(), 125);
    EXPECT_EQ(outer(), QSize(550, 262));
    EXPECT_EQ(at("Button1"), QPoint(448, 224));
}

TEST_F(CompactTest, AnOuterSizeOf556By287Takes131TicksEachWay)
{
    createdAt(QSize(556, 287));
    upDown()->press(UpDown::Arrow::Up);
    EXPECT_EQ(shrink(), 131);
    EXPECT_EQ(outer(), QSize(116, 67));
    EXPECT_EQ(at("Button1"), QPoint(8, 4));
    EXPECT_EQ(at("UpDown1"), QPoint(96, 4));

    upDown()->press(UpDown::Arrow::Down);
    EXPECT_EQ(restore(), 131);
    EXPECT_EQ(outer(), QSize(556, 287));
    EXPECT_EQ(at("Button1"), QPoint(448, 224));
    EXPECT_EQ(at("UpDown1"), QPoint(536, 224));
}

TEST_F(CompactTest, TheTravellingControlsStayInViewOverTheOtherControls)
{
    auto onTop = [&](const char *name) {
        QWidget *widget = control(name);
        return form->childAt(widget->geometry().center()) == widget;
    };
    upDown()->press(UpDown::Arrow::Up);
    int ticks = 0;
    while (timer("Timer2")->isEnabled() && ticks < 1000) {
        form->Timer2Timer();
        ++ticks;
        ASSERT_TRUE(onTop("Button1")) << "tick " << ticks;
        ASSERT_TRUE(onTop("UpDown1")) << "tick " << ticks;
    }
    // In compact mode the white band fills the rest of the window.
    EXPECT_EQ(form->childAt(2, 2), control("GroupBox2"));
}

TEST_F(CompactTest, HeightGoesFirstAndEachStepIsFivePixels)
{
    createdAt(QSize(550, 262));
    upDown()->press(UpDown::Arrow::Up);
    form->Timer2Timer();
    EXPECT_EQ(outer(), QSize(550, 257));
    EXPECT_EQ(at("Button1"), QPoint(448, 219));
    EXPECT_EQ(at("UpDown1"), QPoint(536, 219));
    EXPECT_EQ(form->pos(), QPoint(296, 89)) << "the top left corner stays";
    EXPECT_TRUE(label1Shown());
}

TEST_F(CompactTest, ReversingMidwayTurnsBackAtOnceAndEndsAtTheUsualSizes)
{
    createdAt(QSize(550, 262));
    struct Row
    {
        const char *name;
        int shrinkTicks;
        int restoreTicks;
    } rows[] = {
        {"early in the height", 5, 3},
        {"the tick that reaches the height", 39, 1},
        {"in the width", 60, 30},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        upDown()->press(UpDown::Arrow::Up);
        for (int i = 0; i < row.shrinkTicks; ++i)
            form->Timer2Timer();
        upDown()->press(UpDown::Arrow::Down); // lower arrow while shrinking
        EXPECT_FALSE(timer("Timer2")->isEnabled());
        for (int i = 0; i < row.restoreTicks; ++i)
            form->Timer3Timer();
        upDown()->press(UpDown::Arrow::Up); // upper arrow while restoring
        EXPECT_FALSE(timer("Timer3")->isEnabled());
        shrink();
        EXPECT_EQ(outer(), QSize(115, 67));
        EXPECT_EQ(at("Button1"), QPoint(13, 29));
        EXPECT_FALSE(label1Shown());

        upDown()->press(UpDown::Arrow::Down);
        for (int i = 0; i < row.restoreTicks; ++i)
            form->Timer3Timer();
        upDown()->press(UpDown::Arrow::Up);
        for (int i = 0; i < row.shrinkTicks; ++i)
            form->Timer2Timer();
        upDown()->press(UpDown::Arrow::Down);
        restore();
        EXPECT_EQ(outer(), QSize(550, 262));
        EXPECT_EQ(at("Button1"), QPoint(448, 224));
        EXPECT_EQ(at("UpDown1"), QPoint(536, 224));
        EXPECT_TRUE(label1Shown());
    }
}

TEST_F(CompactTest, AnArrowTowardsTheModeAlreadyReachedStopsAfterOneTick)
{
    createdAt(QSize(550, 262));
    upDown()->press(UpDown::Arrow::Down); // lower arrow in normal mode
    EXPECT_EQ(restore(), 1);
    EXPECT_EQ(outer(), QSize(550, 262));
    EXPECT_TRUE(label1Shown());

    upDown()->press(UpDown::Arrow::Up);
    shrink();
    const QPoint button = at("Button1");
    upDown()->press(UpDown::Arrow::Up); // upper arrow in compact mode
    EXPECT_EQ(shrink(), 1);
    EXPECT_EQ(outer(), QSize(115, 67));
    EXPECT_EQ(at("Button1"), button);
    EXPECT_FALSE(label1Shown());
}

TEST_F(CompactTest, AtTheEndsOfItsRangeTheArrowReportsNoMoreClicks)
{
    for (int i = 0; i < 60; ++i)
        upDown()->press(UpDown::Arrow::Up);
    ASSERT_EQ(upDown()->position(), 100);
    shrink();
    ASSERT_TRUE(WritePrivateProfileStringA("Melodrop", "FensterModus", "x", "melodrop.ini"));
    upDown()->press(UpDown::Arrow::Up);
    EXPECT_EQ(storedMode(), "x") << "no click was reported";
    EXPECT_FALSE(timer("Timer2")->isEnabled());

    for (int i = 0; i < 100; ++i)
        upDown()->press(UpDown::Arrow::Down);
    ASSERT_EQ(upDown()->position(), 0);
    restore();
    ASSERT_TRUE(WritePrivateProfileStringA("Melodrop", "FensterModus", "y", "melodrop.ini"));
    upDown()->press(UpDown::Arrow::Down);
    EXPECT_EQ(storedMode(), "y");
    EXPECT_FALSE(timer("Timer3")->isEnabled());
}

TEST_F(CompactTest, ARefusedModeWriteEndsTheClickBeforeAnyTimerChanges)
{
    // A folder under the PC settings file's name refuses the write, also for root.
    fs::create_directories(pcSettingsPath());
    upDown()->press(UpDown::Arrow::Up);
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, errorBox("In melodrop.ini kann nicht geschrieben werden"));
    EXPECT_FALSE(timer("Timer2")->isEnabled());
    EXPECT_FALSE(timer("Timer3")->isEnabled());
    EXPECT_EQ(outer(), created);
}

TEST_F(CompactTest, AWindowSystemMinimumEndsTheShrinkInsteadOfTickingForever)
{
    createdAt(QSize(550, 262));
    setWindowSystemMinimumForTesting(QSize(160, 100));
    upDown()->press(UpDown::Arrow::Up);
    const int ticks = shrink();
    EXPECT_LT(ticks, 125);
    EXPECT_FALSE(label1Shown());
    EXPECT_GE(outer().width(), 160);
    EXPECT_GE(outer().height(), 100);
    // The controls keep their distance to the bottom right corner.
    const QSize shrunk = outer();
    EXPECT_EQ(at("Button1"), QPoint(448, 224) + QPoint(shrunk.width() - 550, shrunk.height() - 262));
    EXPECT_EQ(at("UpDown1"), QPoint(536, 224) + QPoint(shrunk.width() - 550, shrunk.height() - 262));

    upDown()->press(UpDown::Arrow::Down);
    restore();
    EXPECT_EQ(outer(), QSize(550, 262));
    EXPECT_EQ(at("Button1"), QPoint(448, 224));
    EXPECT_TRUE(label1Shown());
}

// A window manager answers a resize some time later. What it reports in
// between can be older than the step: a window just shown gets the report of
// its first configuration after the first steps of a start in compact mode.
// Such a report is the window system's word for a moment, not a refusal.
TEST_F(CompactTest, ASizeReportOlderThanTheStepDoesNotEndTheShrink)
{
    createdAt(QSize(550, 262));
    upDown()->press(UpDown::Arrow::Up);
    const QSize createdClient = form->size();
    struct Row
    {
        const char *name;
        int staleTicks; // ticks at which the old size is reported again
    } rows[] = {{"one report", 1}, {"reports for a while", 20}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(timer("Timer2")->isEnabled());
        form->Timer2Timer();
        ASSERT_EQ(outer(), QSize(550, 257));
        for (int i = 0; i < row.staleTicks; ++i) {
            // The window system reports the created size again.
            report(createdClient);
            ASSERT_EQ(form->size(), createdClient);
            form->Timer2Timer();
            EXPECT_TRUE(timer("Timer2")->isEnabled()) << "tick " << i;
        }
        // It follows: the shrink goes on from there to the usual end.
        shrink();
        EXPECT_EQ(outer(), QSize(115, 67));
        EXPECT_EQ(at("Button1"), QPoint(13, 29));
        EXPECT_EQ(at("UpDown1"), QPoint(101, 29));
        EXPECT_FALSE(label1Shown());
        upDown()->press(UpDown::Arrow::Down);
        restore();
        EXPECT_EQ(outer(), QSize(550, 262));
        upDown()->press(UpDown::Arrow::Up);
    }
}

// A window manager that holds the window at a minimum size, answering each
// step late with that size: the shrink ends there after a while instead of
// ticking for ever, with the controls at the window's bottom right corner,
// and the restore comes back to the created size.
TEST_F(CompactTest, AMinimumReportedLateEndsTheShrinkAtThatSize)
{
    createdAt(QSize(550, 262));
    const QSize frame = outer() - form->size();
    const QSize minimumOuter(160, 100);
    upDown()->press(UpDown::Arrow::Up);
    int ticks = 0;
    while (timer("Timer2")->isEnabled() && ticks < 1000) {
        form->Timer2Timer();
        ++ticks;
        const QSize held = form->size().expandedTo(minimumOuter - frame);
        if (held != form->size())
            report(held);
    }
    EXPECT_LT(ticks, 1000) << "never stops";
    // Held at the minimum height, the width never gets its turn.
    EXPECT_EQ(outer(), QSize(550, 100));
    const QPoint moved(outer().width() - 550, outer().height() - 262);
    EXPECT_EQ(at("Button1"), QPoint(448, 224) + moved);
    EXPECT_EQ(at("UpDown1"), QPoint(536, 224) + moved);
    EXPECT_FALSE(label1Shown());

    upDown()->press(UpDown::Arrow::Down);
    restore();
    EXPECT_EQ(outer(), QSize(550, 262));
    EXPECT_EQ(at("Button1"), QPoint(448, 224));
    EXPECT_TRUE(label1Shown());
}

TEST_F(CompactTest, AStartInCompactModeShrinksFromTheFullSize)
{
    chooser.reset();
    form.reset();
    writePcSettings("[Melodrop]\r\nFensterModus=mini\r\n");
    start();
    form->show();
    EXPECT_EQ(outer(), created);
    EXPECT_EQ(QSize(NormalWidth, NormalHeight), created);
    EXPECT_TRUE(timer("Timer2")->isEnabled());
    shrink();
    EXPECT_LE(outer().height(), 70);
    EXPECT_EQ(upDown()->position(), 40);
    upDown()->press(UpDown::Arrow::Down);
    restore();
    EXPECT_EQ(outer(), created);
}

} // namespace
