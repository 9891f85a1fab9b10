// Where the two windows open: at their designed positions, or only as far
// from them as needed to lie wholly inside the screen's available area. The
// build runs these tests once more with a scale factor of 2, where the
// screen has room for neither window at its designed position.
#include "formtest.h"

#include <QScreen>

namespace {

TEST(PlaceInsideTest, MovesOnlyAsFarAsNeeded)
{
    struct Row
    {
        const char *name;
        QRect area;
        QPoint wanted;
        QSize outer;
        QPoint placed;
    } rows[] = {
        {"fits", {0, 0, 1280, 1024}, {296, 89}, {552, 283}, {296, 89}},
        {"fits exactly", {0, 0, 848, 372}, {296, 89}, {552, 283}, {296, 89}},
        {"too far right", {0, 0, 800, 600}, {296, 89}, {552, 283}, {248, 89}},
        {"too far down", {0, 0, 1024, 500}, {372, 366}, {333, 208}, {372, 292}},
        {"2x scale of 1366 x 768", {0, 0, 683, 384}, {296, 89}, {552, 283}, {131, 89}},
        {"panel at the top", {0, 30, 1280, 994}, {296, 10}, {552, 283}, {296, 30}},
        {"panel at the left", {48, 0, 1232, 1024}, {20, 89}, {552, 283}, {48, 89}},
        {"second screen to the right", {1280, 0, 1024, 768}, {1300, 700}, {552, 283}, {1300, 485}},
        {"larger than the area keeps the title bar in reach", {0, 0, 400, 200}, {296, 89}, {552, 283}, {0, 0}},
        {"larger and offset", {100, 50, 400, 200}, {296, 89}, {552, 283}, {100, 50}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(placeInside(row.area, row.wanted, row.outer), row.placed);
    }
}

using ScreenTest = FormTest;

// One axis: at the designed place when there is room, else against the far edge.
void expectPlaced(int at, int designed, int extent, int areaStart, int areaExtent)
{
    if (designed + extent <= areaStart + areaExtent)
        EXPECT_EQ(at, designed);
    else
        EXPECT_EQ(at + extent, areaStart + areaExtent);
}

TEST_F(ScreenTest, BothWindowsLieWhollyInsideTheScreen)
{
    start();
    form->show();
    chooser->show();
    QCoreApplication::processEvents();
    struct Row
    {
        const char *name;
        QWidget *window;
        QPoint designed;
    } rows[] = {{"Form1", form.get(), {296, 89}}, {"Form2", chooser.get(), {372, 366}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QRect area = row.window->screen()->availableGeometry();
        const QRect frame = row.window->frameGeometry();
        EXPECT_NE(frame.size(), row.window->size()) << "the frame is known";
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " in " << area.width() << "x" << area.height();
        expectPlaced(frame.x(), row.designed.x(), frame.width(), area.x(), area.width());
        expectPlaced(frame.y(), row.designed.y(), frame.height(), area.y(), area.height());
    }
}

// A window the user moved stays where it was put.
TEST_F(ScreenTest, AWindowMovedByTheUserStaysThere)
{
    start();
    form->show();
    QCoreApplication::processEvents();
    form->move(10, 20);
    QCoreApplication::processEvents();
    form->hide();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->pos(), QPoint(10, 20));
}

} // namespace
