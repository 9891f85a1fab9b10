// The two windows as laid out: every control with its parent, place, size,
// caption and settings.
#include "formtest.h"

#include <QApplication>
#include <QPixmap>

namespace {

// One expected control. A row is matched by object name; class, parent and position are compared
// for each row, size and caption only where the row gives them. The class must be the widget's
// own, as its meta-object names it, so a base class would not match.
struct ControlRow
{
    const char *name;
    const char *className;
    const char *parent;
    QRect geometry;      // an empty size: sized to its text, only the place counts
    const char *caption; // nullptr: not checked
};

// Positions are relative to the parent, not to the window: Image1 at (4, 10) inside GroupBox2 at
// (-8, -5) lies at (-4, 5) in the form. GroupBox2 runs from x = -8 to past the 550 pixels of the
// form, so its left, top and right edges fall outside the window. In a caption, \xE4 is one byte
// and ends at the "h"; a following letter from a to f would be read as part of the escape.
const ControlRow form1Controls[] = {
    {"Label6", "QLabel", "Form1", {8, 240, 425, 13}, nullptr},
    {"GroupBox2", "QGroupBox", "Form1", {-8, -5, 561, 65}, ""},
    {"Image1", "PictureBox", "GroupBox2", {4, 10, 89, 49}, nullptr},
    {"Label1", "QLabel", "GroupBox2", {87, 46, 103, 13}, "PC Version 0.3.1b"},
    {"GroupBox1", "QGroupBox", "Form1", {8, 64, 537, 153}, " Pfad - Laufwerksangaben "},
    {"Label2", "QLabel", "GroupBox1", {16, 20, 0, 0}, nullptr},
    {"Label3", "QLabel", "GroupBox1", {16, 52, 385, 13}, nullptr},
    {"Label4", "QLabel", "GroupBox1", {16, 84, 0, 0}, nullptr},
    {"Label5", "QLabel", "GroupBox1", {16, 116, 0, 0}, nullptr},
    {"Button2", "QPushButton", "GroupBox1", {408, 16, 113, 25}, "MP3Player setzen"},
    {"Button3", "QPushButton", "GroupBox1", {408, 48, 113, 25}, "iTunes-Pfad"},
    {"Button4", "QPushButton", "GroupBox1", {408, 80, 113, 25}, "Playliste"},
    {"Button5", "QPushButton", "GroupBox1", {408, 112, 113, 25}, "Pfad im Player w\xE4hlen"},
    {"UpDown1", "UpDown", "Form1", {536, 224, 8, 33}, nullptr},
    {"Button1", "ProgressButton", "Form1", {448, 224, 81, 33}, "Sync"},
};

// Tries the three kinds that carry a caption. The casts accept subclasses, so the ProgressButton
// named Button1 yields its text through the QPushButton branch. Any other widget gives a null
// string, so a row for one should leave its caption at nullptr.
QString captionOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<const QPushButton *>(widget))
        return button->text();
    if (auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    return {};
}

class LayoutTest : public FormTest
{
protected:
    // The base set-up has to come first, then the program is started. GoogleTest builds a new
    // fixture for each test, so label texts or list items changed in one test don't reach the
    // next.
    void SetUp() override
    {
        FormTest::SetUp();
        start();
    }
};

TEST_F(LayoutTest, EveryControlOfTheMainWindowHasItsParentPlaceSizeAndCaption)
{
    for (const ControlRow &row : form1Controls) {
        SCOPED_TRACE(row.name);
        QWidget *widget = control(row.name);
        // A missing control ends the whole test, not just its row, because the lines below
        // dereference the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(row.parent));
        EXPECT_EQ(widget->pos(), row.geometry.topLeft());
        // QSize counts as empty when either side is zero or less, so Label2 with 0 x 0 has only
        // its place compared.
        if (!row.geometry.size().isEmpty()) {
            EXPECT_EQ(widget->size(), row.geometry.size());
        }
        // An empty caption is still checked: "" for GroupBox2 demands a group box without a title,
        // while nullptr skips the comparison.
        if (row.caption) {
            EXPECT_EQ(toAnsi(captionOf(widget)), row.caption);
        }
    }
}

TEST_F(LayoutTest, NonVisualComponentsBelongToTheForm)
{
    // Intervals are in milliseconds. Only Timer1 runs once the program has started; the other two
    // must exist but stand still.
    EXPECT_EQ(timer("Timer1")->interval(), 200);
    EXPECT_TRUE(timer("Timer1")->isEnabled());
    EXPECT_EQ(timer("Timer2")->interval(), 20);
    EXPECT_FALSE(timer("Timer2")->isEnabled());
    EXPECT_EQ(timer("Timer3")->interval(), 20);
    EXPECT_FALSE(timer("Timer3")->isEnabled());

    auto *dialog = control<OpenDialog>("OpenDialog1");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileName(), QStringLiteral("iTunes Music Library.xml"));
    EXPECT_EQ(dialog->filter(), QStringLiteral("iTunes Music Library.xml"));
}

TEST_F(LayoutTest, MainWindowIsAFixedDialogThatStaysOnTop)
{
    EXPECT_EQ(form->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(toAnsi(form->windowTitle()), "MelodropPC ");
    // The blank at the end counts: 8 letters, "PC" and the blank make 11.
    EXPECT_EQ(form->windowTitle().size(), 11);
    EXPECT_EQ(form->size(), QSize(550, 262));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), QSize(550, 262));
    EXPECT_EQ(form->maximumSize(), QSize(550, 262));
    EXPECT_EQ(form->pos(), QPoint(296, 89));

    const Qt::WindowFlags flags = form->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Form1, form.get());
}

TEST_F(LayoutTest, FontsColoursAndStates)
{
    EXPECT_EQ(form->font().family(), QStringLiteral("MS Sans Serif"));
    // pixelSize() gives -1 for a font set in points, so these checks also hold the fonts to pixel
    // sizes.
    EXPECT_EQ(form->font().pixelSize(), 11);

    auto *label1 = control<QLabel>("Label1");
    EXPECT_TRUE(label1->font().bold());
    EXPECT_EQ(label1->font().pixelSize(), 11);
    EXPECT_EQ(label1->palette().color(QPalette::WindowText), QColor(0, 0, 128));

    auto *sync = control<QPushButton>("Button1");
    EXPECT_EQ(sync->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(sync->font().pixelSize(), 15);
    EXPECT_TRUE(sync->font().bold());
    EXPECT_TRUE(sync->font().italic());

    auto *band = control<QGroupBox>("GroupBox2");
    // A child widget paints its palette's Window colour only with autoFillBackground on, so the
    // white band needs both settings.
    EXPECT_TRUE(band->autoFillBackground());
    EXPECT_EQ(band->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_NE(control<QGroupBox>("GroupBox1")->palette().color(QPalette::Window), QColor(Qt::white));

    EXPECT_FALSE(control("Label6")->isEnabled());
    EXPECT_FALSE(control<QLabel>("Label6")->text().isEmpty());
    for (const char *name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Button1"})
        EXPECT_TRUE(control(name)->isEnabled()) << name;

    // A playlist name is shown as it is, never taken for markup.
    for (const char *name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"})
        EXPECT_EQ(control<QLabel>(name)->textFormat(), Qt::PlainText) << name;
}

TEST_F(LayoutTest, LabelsSizeThemselvesExceptTheLibraryPath)
{
    auto *label4 = control<QLabel>("Label4");
    setLabelText(label4, QStringLiteral("Eine ziemlich lange Playliste mit vielen Titeln"));
    EXPECT_EQ(label4->size(), label4->sizeHint());
    // Matching the size hint alone would not show that the label grew; the width does, and the
    // corner must stay where it was.
    EXPECT_GT(label4->width(), 150);
    EXPECT_EQ(label4->pos(), QPoint(16, 84));

    auto *label3 = control<QLabel>("Label3");
    setLabelText(label3, QString(200, QLatin1Char('x')));
    EXPECT_EQ(label3->size(), QSize(385, 13));
}

TEST_F(LayoutTest, UpDownIsAVerticalPairAtFortyOfZeroToHundred)
{
    UpDown *arrows = upDown();
    EXPECT_EQ(arrows->minimum(), 0);
    EXPECT_EQ(arrows->maximum(), 100);
    EXPECT_EQ(arrows->position(), 40);
    EXPECT_EQ(arrows->focusPolicy(), Qt::NoFocus);
}

TEST_F(LayoutTest, LogoIsScaledWithItsProportionsFromTheTopLeftCorner)
{
    auto *image = control<PictureBox>("Image1");
    ASSERT_FALSE(image->picture().isNull()) << "logo missing from the resources";
    EXPECT_EQ(image->picture().size(), QSize(148, 97));
    // The 148 x 97 logo goes into an 89 x 49 box. Height is the tighter limit (49/97 is less than
    // 89/148), so the width is 148 * 49 / 97, about 74.8, and either rounding is accepted.
    const QRect drawn = image->pictureRect();
    EXPECT_EQ(drawn.topLeft(), QPoint(0, 0));
    EXPECT_EQ(drawn.height(), 49);
    EXPECT_GE(drawn.width(), 74);
    EXPECT_LE(drawn.width(), 75);
    EXPECT_FALSE(QPixmap(QStringLiteral(":/melodrop.png")).isNull());
}

TEST_F(LayoutTest, TabOrderStartsAtSyncThenTheFourButtonsOfTheGroup)
{
    std::vector<QString> chain;
    QWidget *widget = control("Button1");
    for (int i = 0; i < 5; ++i) {
        chain.push_back(widget->objectName());
        // The focus chain is a ring that also holds widgets Tab does not stop at, such as labels,
        // so these are skipped. After five rounds the walk must be back at Button1; a sixth stop
        // would leave it elsewhere.
        do
            widget = widget->nextInFocusChain();
        while (!(widget->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(chain, (std::vector<QString>{"Button1", "Button2", "Button3", "Button4", "Button5"}));
    EXPECT_EQ(widget->objectName(), QStringLiteral("Button1")) << "the chain holds no other stop";

    form->show();
    form->activateWindow();
    // Showing and activating take effect through events, which must be handled before the focus is
    // read.
    QApplication::processEvents();
    EXPECT_EQ(form->focusWidget(), control("Button1"));
}

TEST_F(LayoutTest, ChooserWindowIsHiddenWithItsListAndButton)
{
    EXPECT_EQ(Form2, chooser.get());
    EXPECT_EQ(chooser->objectName(), QStringLiteral("Form2"));
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(toAnsi(chooser->windowTitle()), "MelodropPC - Playlistauswahl");
    EXPECT_EQ(chooser->size(), QSize(331, 186));
    EXPECT_EQ(chooser->minimumSize(), chooser->maximumSize());
    EXPECT_EQ(chooser->pos(), QPoint(372, 366));
    EXPECT_TRUE(chooser->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(chooser->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Without this attribute, closing the chooser does not count towards ending the application
    // with its last window.
    EXPECT_FALSE(chooser->testAttribute(Qt::WA_QuitOnClose));

    auto *list = chooser->findChild<QListWidget *>(QStringLiteral("ListBox1"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->geometry(), QRect(0, 0, 329, 145));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_FALSE(list->isSortingEnabled());
    // sizeHintForRow() gives -1 for a row that does not exist, so the list needs an item before
    // its row height can be measured.
    list->addItem(QStringLiteral("x"));
    EXPECT_EQ(list->sizeHintForRow(0), 13);

    // Both windows have a Button1, so the search starts from the chooser.
    auto *button = chooser->findChild<QPushButton *>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->geometry(), QRect(0, 152, 89, 33));
    EXPECT_EQ(toAnsi(button->text()), "Ausw\xE4hlen");
}

} // namespace
