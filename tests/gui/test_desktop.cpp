// What a user of the desktop notices beside the commands: Qt's own texts in
// German, the tooltips of the arrows and of the path labels, compact mode
// showing nothing but its two controls, the chooser's "Abbrechen", the
// playlist stored on the player as soon as it is chosen, and the library a
// copied iTunes folder brings along proposed at a first start.
#include "formtest.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QTranslator>

namespace fs = std::filesystem;

namespace {

TEST(QtTextsTest, TheFileDialogSpeaksGerman)
{
    QTranslator *translator = installGermanQtTexts();
    ASSERT_NE(translator, nullptr) << "Qt's German translations are not installed (qt6-translations-l10n)";
    struct Row
    {
        const char *source;
        const char *german;
    } rows[] = {
        {"Date Modified", "\xC3\x84nderungsdatum"},
        {"Size", "Gr\xC3\xB6\xC3\x9F\x65"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", row.source).toStdString(), row.german);
    }
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QLocale::setDefault(QLocale::c());
}

class DesktopTest : public FormTest
{
protected:
    QString toolTip(const char *name) const { return control<QWidget>(name)->toolTip(); }
    static QString native(const fs::path &path) { return QString::fromStdString(path.string()); }
    std::string settings() const
    {
        return fs::exists(pcSettingsPath()) ? TempWorld::readFile(pcSettingsPath()) : "<absent>";
    }
};

TEST_F(DesktopTest, EachArrowSaysWhatItDoes)
{
    start();
    UpDown *arrows = upDown();
    EXPECT_EQ(arrows->toolTipAt(QPoint(4, 2)), QStringLiteral("Verkleinern"));
    EXPECT_EQ(arrows->toolTipAt(QPoint(4, 30)), QString::fromUtf8("Vergr\xC3\xB6\xC3\x9F\x65rn"));
    EXPECT_EQ(arrows->toolTipAt(QPoint(40, 2)), QString()) << "outside the arrows";

    // The window system asks with a help event; the lower arrow answers it,
    // also while the window, on top beside another, is not the active one.
    EXPECT_TRUE(form->testAttribute(Qt::WA_AlwaysShowToolTips));
    form->show();
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 30), arrows->mapToGlobal(QPoint(4, 30)));
    QCoreApplication::sendEvent(arrows, &help);
    EXPECT_EQ(QToolTip::text(), QString::fromUtf8("Vergr\xC3\xB6\xC3\x9F\x65rn"));
    QToolTip::hideText();
}

TEST_F(DesktopTest, ThePathLabelsShowTheWholePathAndWhereItLies)
{
    const fs::path e = mapPlayer('E');
    TempWorld::writeFile(e / "melodrop.ini", "[Melodrop]\r\nPATHTO=Musik\\\r\n");
    const fs::path c = world.mapDrive('C');
    const std::string longPath = "C:\\Users\\anna\\Music\\iTunes\\ein sehr langer Ordnername, der nicht in das "
                                 "Feld passt\\iTunes Music Library.xml";
    writePcSettings("[iTunes]\r\nPath=" + longPath + "\r\n");
    start();
    EXPECT_EQ(
        toAnsi(toolTip("Label3")),
        longPath + "\n"
            + (fs::canonical(c) / "Users/anna/Music/iTunes/ein sehr langer Ordnername, der nicht in das Feld passt"
               / "iTunes Music Library.xml")
                  .string());
    EXPECT_EQ(toolTip("Label2"), QStringLiteral("E:\\\n") + native(fs::canonical(e)));
    EXPECT_EQ(toolTip("Label5"), QStringLiteral("E:\\Musik\\\n") + native(fs::canonical(e) / "Musik"));

    // A new sub-directory, and a library on a letter with no drive: only the Windows path.
    Prompts::presetInput(QStringLiteral("Pop"));
    form->Button5Click();
    EXPECT_EQ(toolTip("Label5"), QStringLiteral("E:\\Pop\\\n") + native(fs::canonical(e) / "Pop"));
    Prompts::presetOpenFile(QStringLiteral("Q:\\iTunes Music Library.xml"));
    form->Button3Click();
    EXPECT_EQ(toolTip("Label3"), QStringLiteral("Q:\\iTunes Music Library.xml"));
}

TEST_F(DesktopTest, WithoutAPlayerTheDriveAndSubDirectoryLabelsHaveNoTip)
{
    start();
    ASSERT_EQ(PlayerDrive, "NOTFOUND");
    EXPECT_EQ(toolTip("Label2"), QString());
    EXPECT_EQ(toolTip("Label5"), QString());
    EXPECT_EQ(toolTip("Label3"), QString()) << "no library set";
}

TEST_F(DesktopTest, CompactModeShowsOnlySyncAndTheArrows)
{
    start();
    form->show();
    // The white band (GroupBox2) stays, as the background of the two.
    const char *rest[] = {"GroupBox1", "Image1", "Label6"};
    upDown()->press(UpDown::Arrow::Up);
    for (int tick = 0; timer("Timer2")->isEnabled() && tick < 1000; ++tick)
        form->Timer2Timer();
    ASSERT_FALSE(timer("Timer2")->isEnabled());
    for (const char *name : rest)
        EXPECT_FALSE(control<QWidget>(name)->isVisible()) << name;
    EXPECT_TRUE(control<QWidget>("Button1")->isVisible());
    EXPECT_TRUE(control<QWidget>("UpDown1")->isVisible());

    // The first restore step brings the rest back; Label1 only its end.
    upDown()->press(UpDown::Arrow::Down);
    form->Timer3Timer();
    for (const char *name : rest)
        EXPECT_TRUE(control<QWidget>(name)->isVisible()) << name;
    EXPECT_FALSE(control<QWidget>("Label1")->isVisible());
    for (int tick = 0; timer("Timer3")->isEnabled() && tick < 1000; ++tick)
        form->Timer3Timer();
    EXPECT_TRUE(control<QWidget>("Label1")->isVisible());
}

TEST_F(DesktopTest, ALibraryInTheHomeMusicFolderIsProposedWhenNoneIsSet)
{
    const fs::path library = world.home() / "Music" / "iTunes" / "iTunes Music Library.xml";
    struct Row
    {
        const char *name;
        bool fileThere;
        const char *stored; // nullptr: no PC settings file
        std::string shown;
    } rows[] = {
        {"no settings, file there", true, nullptr, "Z:" + ReplaceAll(library.string(), "/", "\\")},
        {"empty Path, file there", true, "[iTunes]\r\nPath=\r\n", "Z:" + ReplaceAll(library.string(), "/", "\\")},
        {"no settings, no file", false, nullptr, ""},
        {"a library set wins", true, "[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n",
         "C:\\iTunes\\iTunes Music Library.xml"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::error_code ec;
        fs::remove(library, ec);
        fs::remove(pcSettingsPath(), ec);
        if (row.fileThere)
            TempWorld::writeFile(library, TempWorld::readFile(testData("gui-library.xml")));
        if (row.stored)
            writePcSettings(row.stored);
        const std::string settingsBefore = settings();
        start();
        EXPECT_EQ(label("Label3"), row.shown);
        EXPECT_EQ(LibraryPath, row.shown);
        EXPECT_EQ(settings(), settingsBefore) << "proposed, not written";
        chooser.reset();
        form.reset();
    }
}

class ChooserChoiceTest : public FormTest
{
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        TempWorld::writeFile(world.mapDrive('C') / "iTunes" / "iTunes Music Library.xml",
                             TempWorld::readFile(testData("gui-library.xml")));
        writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n");
    }

    QListWidget *list() const { return chooser->findChild<QListWidget *>(QStringLiteral("ListBox1")); }
    QPushButton *chooserButton(const char *name) const
    {
        return chooser->findChild<QPushButton *>(QString::fromLatin1(name));
    }
};

// "Abbrechen", Escape on the list or on the window: hidden, nothing chosen,
// nothing written.
TEST_F(ChooserChoiceTest, AbbrechenAndEscapeChangeNothing)
{
    const fs::path e = mapPlayer('E');
    TempWorld::writeFile(e / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\n");
    start();
    ASSERT_EQ(form->playlistName(), "Mix");
    const std::vector<std::pair<const char *, std::function<void()>>> ways{
        {"Abbrechen", [this] { chooserButton("Button2")->click(); }},
        {"Escape on the list", [this] { QTest::keyClick(list(), Qt::Key_Escape); }},
        {"Escape on the window", [this] { QTest::keyClick(chooser.get(), Qt::Key_Escape); }},
    };
    for (const auto &[name, cancel] : ways) {
        SCOPED_TRACE(name);
        form->Button4Click();
        ASSERT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooserButton("Button2")->text(), QStringLiteral("Abbrechen"));
        const std::string before = TempWorld::snapshot(world.root());
        list()->setCurrentRow(1);
        cancel();
        EXPECT_FALSE(chooser->isVisible());
        EXPECT_EQ(form->playlistName(), "Mix");
        EXPECT_EQ(label("Label4"), "Mix");
        EXPECT_EQ(TempWorld::snapshot(world.root()), before);
        EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();
    }
}

// The choice reaches the player's settings file at once: a replug, a crash or
// a second start shows it. Without a player nothing is written and nothing said.
TEST_F(ChooserChoiceTest, AChoiceIsStoredOnThePlayerAtOnce)
{
    const fs::path e = mapPlayer('E');
    TempWorld::writeFile(e / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\nPATHTO=Musik\\\r\n");
    start();
    form->Button4Click();
    list()->setCurrentRow(1);
    chooserButton("Button1")->click();
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "Playliste"), "Rock &#38; Roll");
    EXPECT_EQ(profileValue("E:\\melodrop.ini", "Melodrop", "PATHTO"), "Musik\\");
    EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();

    // A second start (after a crash: no FormClose) shows it.
    chooser.reset();
    form.reset();
    start();
    EXPECT_EQ(form->playlistName(), "Rock &#38; Roll");
}

TEST_F(ChooserChoiceTest, WithoutAPlayerAChoiceWritesNothing)
{
    struct Row
    {
        const char *name;
        std::function<void(TempWorld &)> unplug;
    } rows[] = {
        {"none found", [](TempWorld &) {}},
        {"pulled after start", [](TempWorld &w) { fs::remove(w.windowsDir() / "drives" / "e:"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const bool withPlayer = std::string(row.name) != "none found";
        if (withPlayer)
            mapPlayer('E');
        start();
        row.unplug(world);
        const std::string before = TempWorld::snapshot(world.root());
        Prompts::reset();
        form->Button4Click();
        list()->setCurrentRow(4);
        chooserButton("Button1")->click();
        EXPECT_EQ(form->playlistName(), "Mix");
        EXPECT_EQ(TempWorld::snapshot(world.root()), before);
        EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();
        chooser.reset();
        form.reset();
    }
}

} // namespace
