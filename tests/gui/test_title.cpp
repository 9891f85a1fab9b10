// The arrow animation of the caption (Timer1Timer).
#include "formtest.h"

namespace {

class TitleTest : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        start();
    }
    std::string caption() const { return toAnsi(form->windowTitle()); }
};

// The starting caption, with its single trailing space, is never left standing after a tick: tick
// 9 turns the two-space caption back into it and moves on to the arrow at once. So the captions
// repeat every eight ticks, tick 9 showing what tick 1 showed.
TEST_F(TitleTest, NineTicksRunTheCycleAndTheEighthCaptionRepeats)
{
    ASSERT_EQ(caption(), "MelodropPC ");
    const std::vector<std::string> afterTick{
        "MelodropPC    <", // 1: rule 9
        "MelodropPC <<",   // 2: rule 8
        "MelodropPC <",    // 3: rule 7
        "MelodropPC",      // 4: rule 6
        "MelodropPC >",    // 5: rule 5
        "MelodropPC >>",   // 6: rule 4
        "MelodropPC    >", // 7: rule 3
        "MelodropPC  ",    // 8: rule 2
        "MelodropPC    <", // 9: rule 1, then rule 9 in the same tick
    };
    for (std::size_t tick = 0; tick < afterTick.size(); ++tick) {
        form->Timer1Timer();
        EXPECT_EQ(caption(), afterTick[tick]) << "tick " << tick + 1;
    }
    // Ticks 2 to 9 repeat from here on.
    for (std::size_t tick = 1; tick < afterTick.size(); ++tick) {
        // Index 1 is tick 10 and must equal tick 2; index 8 is tick 17.
        form->Timer1Timer();
        EXPECT_EQ(caption(), afterTick[tick]) << "tick " << tick + 9;
    }
}

TEST_F(TitleTest, ACaptionMatchingNoRuleStaysAsItIs)
{
    // After a plain stranger come near misses: another letter case, one space too many, one arrow
    // too many. Twelve ticks outlast a whole cycle.
    for (const char *foreign : {"Hallo", "melodropPC ", "MelodropPC   ", "MelodropPC <<<"}) {
        form->setWindowTitle(QString::fromLatin1(foreign));
        for (int i = 0; i < 12; ++i)
            form->Timer1Timer();
        EXPECT_EQ(caption(), foreign);
    }
}

TEST_F(TitleTest, TheTimerTicksEvery200MsFromTheStart)
{
    EXPECT_TRUE(timer("Timer1")->isEnabled());
    EXPECT_EQ(timer("Timer1")->interval(), 200);
}

} // namespace
