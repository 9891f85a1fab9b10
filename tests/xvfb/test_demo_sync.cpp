// The program in a real X window: the demo world of scripts/make_demo_world.py,
// the main window created and shown as the program's entry does it, and the
// Sync button pressed. Runs under Xvfb on the xcb platform, so the window gets
// a real native window, real exposure and real pixels to grab.
#include "Unit2.h"
#include "forms/ansi.h"
#include "forms/prompts.h"
#include "forms/widgets.h"
#include "iTunesPlugs.h"
#include "linux/drives.h"
#include "logic/syncrun.h"
#include "main.h"
#include "testenv.h"
#include "texts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the event loop until cond holds; false when it never does. A stuck
// window ends the test instead of hanging it.
bool processEventsUntil(const std::function<bool()> &cond)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// A title of the demo library: its file name on disk (UTF-8), the same name
// in Windows-1252 as the player index holds it, and its source file below pc/.
struct Title
{
    const char *diskName;
    const char *ansiName;
    const char *source;
};

const Title IntroBlech{"01 Intro.mp3", "01 Intro.mp3", "Musik/Die Blechbläser/Großstadtmusik/01 Intro.mp3"};
// The second "01 Intro.mp3" takes its album's name beside the first.
const Title IntroMueller{"01 Intro (Öffentliche Übungen).mp3", "01 Intro (\xD6" "ffentliche \xDC" "bungen).mp3",
                         "Musik/Jörg Müller/Öffentliche Übungen/01 Intro.mp3"};
const Title Strassenbahn{"02 Straßenbahn.mp3", "02 Stra\xDF" "enbahn.mp3",
                         "Musik/Die Blechbläser/Großstadtmusik/02 Straßenbahn.mp3"};
const Title KaeseBrot{"03 Käse & Brot.mp3", "03 K\xE4se & Brot.mp3",
                      "Musik/Die Blechbläser/Großstadtmusik/03 Käse & Brot.mp3"};
const Title Cafe{"02 Café am Fluss.mp3", "02 Caf\xE9 am Fluss.mp3",
                 "Musik/Jörg Müller/Öffentliche Übungen/02 Café am Fluss.mp3"};
const Title SuesseTraeume{"03 Süße Träume.mp3",
                          "03 S\xFC\xDF"
                          "e Tr\xE4ume.mp3",
                          "Musik/Jörg Müller/Öffentliche Übungen/03 Süße Träume.mp3"};
const Title Moewen{"02 Möwen im Wind.mp3", "02 M\xF6wen im Wind.mp3",
                   "Musik/Quartett Übersee/Wellen/02 Möwen im Wind.mp3"};
const Title EbbeFlut{"03 Ebbe & Flut.mp3", "03 Ebbe & Flut.mp3", "Musik/Quartett Übersee/Wellen/03 Ebbe & Flut.mp3"};
const Title Brandung{"01 Brandung.mp3", "01 Brandung.mp3", "Musik/Quartett Übersee/Wellen/01 Brandung.mp3"};

// The player's own playlist and "Rock &#38; Pop", in playlist order.
const std::vector<Title> Lieblingslieder{IntroBlech, Strassenbahn, KaeseBrot, Cafe, SuesseTraeume, Moewen, EbbeFlut};
const std::vector<Title> RockUndPop{IntroBlech, IntroMueller, Strassenbahn, Brandung, EbbeFlut};

class DemoSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Screenshots go where the test was started, not into the world.
        m_outputDir = fs::current_path();
        m_world = std::make_unique<TempWorld>();
        m_demo = m_world->root() / "demo";
        const int exitCode = QProcess::execute(
            QStringLiteral(MELODROP_PYTHON),
            {QStringLiteral(MELODROP_DEMO_WORLD_SCRIPT), QString::fromStdString(m_demo.string())});
        ASSERT_EQ(exitCode, 0) << "make_demo_world.py failed";
        setenv("XDG_CONFIG_HOME", (m_demo / "config").c_str(), 1);
        Prompts::setUnattended(true);
        Prompts::reset();
    }

    void TearDown() override
    {
        m_chooser.reset();
        m_form.reset();
        Prompts::reset();
        m_world.reset();
    }

    // As the program's entry: the main window, then the hidden chooser; then
    // the main window is shown and the test waits until X has exposed it.
    void startProgram()
    {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/melodrop.png")));
        m_form = std::make_unique<TForm1>();
        m_chooser = std::make_unique<TForm2>();
        m_form->show();
        ASSERT_TRUE(processEventsUntil([this] {
            return m_form->windowHandle() && m_form->windowHandle()->isExposed();
        })) << "the main window was never exposed";
        // Let the first paint reach the server.
        QCoreApplication::processEvents();
    }

    template <typename T> T *control(QWidget *form, const char *name)
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    std::string labelText(const char *name) { return toAnsi(control<QLabel>(m_form.get(), name)->text()); }

    // Presses Sync and waits until the run, on its own thread, has ended and
    // its box has been shown.
    void pressSync()
    {
        QPushButton *sync = control<QPushButton>(m_form.get(), "Button1");
        ASSERT_NE(sync, nullptr);
        ASSERT_EQ(sync->text(), QStringLiteral("Sync"));
        sync->click();
        ASSERT_TRUE(processEventsUntil([this] { return !m_form->syncRunning(); })) << "the sync run never ended";
        QCoreApplication::processEvents();
    }

    QImage screenshot(QWidget *window, const char *fileName)
    {
        QScreen *screen = window->screen();
        EXPECT_NE(screen, nullptr);
        if (!screen)
            return {};
        const QPixmap shot = screen->grabWindow(window->winId());
        EXPECT_FALSE(shot.isNull()) << fileName;
        EXPECT_TRUE(shot.save(QString::fromStdString((m_outputDir / fileName).string()))) << fileName;
        return shot.toImage();
    }

    fs::path pc() const { return m_demo / "pc"; }
    fs::path player() const { return m_demo / "player"; }

    // The player's music folder holds exactly these files, each a byte-exact
    // copy of the first title of its name, and the playlist file.
    void expectMusicFolder(const std::vector<Title> &titles, const std::string &playlistFile)
    {
        std::set<std::string> expected{playlistFile};
        for (const Title &title : titles) {
            if (!expected.insert(title.diskName).second)
                continue;
            const fs::path copy = player() / "Musik" / title.diskName;
            ASSERT_TRUE(fs::is_regular_file(copy)) << copy;
            EXPECT_EQ(TempWorld::readFile(copy), TempWorld::readFile(pc() / title.source)) << copy;
        }
        std::set<std::string> present;
        for (const auto &entry : fs::directory_iterator(player() / "Musik"))
            present.insert(entry.path().filename().string());
        EXPECT_EQ(present, expected);
    }

    // The titles, then the playlist file.
    static std::string indexOf(const std::vector<Title> &titles, const std::string &playlistFile)
    {
        std::string index;
        for (const Title &title : titles)
            index += std::string(title.ansiName) + "\r\n";
        return index + playlistFile + "\r\n";
    }

    fs::path m_outputDir;
    std::unique_ptr<TempWorld> m_world;
    fs::path m_demo;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TForm2> m_chooser;
};

TEST_F(DemoSyncTest, SyncCopiesThePlayersPlaylistAndListsItInTheIndex)
{
    startProgram();
    ASSERT_FALSE(HasFatalFailure());

    // Start-up found the demo player and read both settings files.
    EXPECT_EQ(labelText("Label2"), "MP3Player an E:");
    EXPECT_EQ(labelText("Label3"), "C:\\Musik\\iTunes\\iTunes Music Library.xml");
    EXPECT_EQ(labelText("Label4"), "Lieblingslieder");
    EXPECT_EQ(labelText("Label5"), "Musik\\");

    // The logo is on screen: its box shows the blue drop and word.
    const QImage before = screenshot(m_form.get(), "xvfb-demo-start.png");
    auto *logo = control<PictureBox>(m_form.get(), "Image1");
    ASSERT_NE(logo, nullptr);
    ASSERT_FALSE(logo->picture().isNull()) << "the logo resource did not load";
    // The logo's box starts a little left of the window, as its group box does.
    const QRect logoArea
        = logo->pictureRect().translated(logo->mapTo(m_form.get(), QPoint(0, 0))).intersected(before.rect());
    ASSERT_FALSE(logoArea.isEmpty());
    int bluePixels = 0;
    for (int y = logoArea.top(); y <= logoArea.bottom(); ++y) {
        for (int x = logoArea.left(); x <= logoArea.right(); ++x) {
            const QColor c = before.pixelColor(x, y);
            if (c.blue() > c.red() + 60)
                ++bluePixels;
        }
    }
    EXPECT_GT(bluePixels, logoArea.width() * logoArea.height() / 10)
        << "logo area " << logoArea.width() << "x" << logoArea.height();

    pressSync();

    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(Prompts::boxes()[0].text, fromAnsi("Abgeschlossen!\n7 kopiert, 0 gel\xF6scht, 0 schon vorhanden."));
    EXPECT_EQ(Prompts::boxes()[0].caption, QStringLiteral("MelodropPC"));
    EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::None);

    expectMusicFolder(Lieblingslieder, "Lieblingslieder.m3u");
    EXPECT_EQ(TempWorld::readFile(player() / ".index.dat"), indexOf(Lieblingslieder, "Lieblingslieder.m3u"));
    EXPECT_FALSE(fs::exists(player() / ".index.tmp"));

    // The window is still there and answers after the run.
    EXPECT_TRUE(m_form->isVisible());
    screenshot(m_form.get(), "xvfb-demo-after-sync.png");
}

TEST_F(DemoSyncTest, ChosenPlaylistReplacesTheFilesOfTheEarlierOne)
{
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    pressSync();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    ASSERT_EQ(Prompts::boxes()[0].text, fromAnsi("Abgeschlossen!\n7 kopiert, 0 gel\xF6scht, 0 schon vorhanden."));
    Prompts::reset();

    // "Playliste" lists the library's playlists as a person reads them, with
    // the player's playlist selected.
    control<QPushButton>(m_form.get(), "Button4")->click();
    ASSERT_TRUE(processEventsUntil([this] {
        return m_chooser->isVisible() && m_chooser->windowHandle() && m_chooser->windowHandle()->isExposed();
    })) << "the chooser did not open";
    QCoreApplication::processEvents();
    auto *list = control<QListWidget>(m_chooser.get(), "ListBox1");
    ASSERT_NE(list, nullptr);
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    // "Rock &#38; Pop" and the UTF-8 of "Ruhige Stücke" decoded.
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Mediathek"), QStringLiteral("Lieblingslieder"), QStringLiteral("Rock & Pop"),
                           QString::fromUtf8("Ruhige St\xC3\xBC"
                                             "cke")}));
    EXPECT_EQ(list->currentRow(), 1);
    screenshot(m_chooser.get(), "xvfb-demo-chooser.png");

    list->setCurrentRow(2);
    control<QPushButton>(m_chooser.get(), "Button1")->click();
    ASSERT_TRUE(processEventsUntil([this] { return !m_chooser->isVisible(); })) << "the chooser stayed open";
    EXPECT_EQ(labelText("Label4"), "Rock & Pop");
    EXPECT_EQ(m_form->playlistName(), "Rock &#38; Pop");

    pressSync();

    // Both "01 Intro.mp3" titles reach the player, each under a name of its
    // own; the old playlist file is no title of the count.
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    const Prompts::Box &box = Prompts::boxes()[0];
    EXPECT_EQ(box.icon, Prompts::Icon::None);
    EXPECT_EQ(box.caption, QStringLiteral("MelodropPC"));
    EXPECT_EQ(box.text, QString::fromUtf8("Abgeschlossen!\n2 kopiert, 4 gel\xC3\xB6scht, 3 schon vorhanden."));

    // The titles that left the playlist are gone, the new ones are there.
    expectMusicFolder(RockUndPop, "Rock & Pop.m3u");
    EXPECT_EQ(TempWorld::readFile(player() / ".index.dat"), indexOf(RockUndPop, "Rock & Pop.m3u"));
    EXPECT_FALSE(fs::exists(player() / ".index.tmp"));

    // Closing the window keeps the choice on the player.
    m_form->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(TempWorld::readFile(player() / "melodrop.ini"),
              "[Melodrop]\r\nPlayliste=Rock &#38; Pop\r\nPATHTO=Musik\\\r\n");
}

// The real run, held after its first copy until the test lets it go on: a
// fast disk must not end the run before the test has watched and cancelled it.
class HeldProgress : public SyncProgress
{
public:
    HeldProgress(SyncProgress *inner, const std::atomic<bool> &release) : m_inner(inner), m_release(release) { }

    void readingLibrary() override { m_inner->readingLibrary(); }
    void copying(int done, int total) override
    {
        m_inner->copying(done, total);
        QDeadlineTimer deadline(30000);
        while (done >= 1 && !m_release.load() && !deadline.hasExpired())
            QThread::msleep(5);
    }
    bool syncWithoutRoom(std::uint64_t bytesNeeded, std::uint64_t bytesFree) override
    {
        return m_inner->syncWithoutRoom(bytesNeeded, bytesFree);
    }

private:
    SyncProgress *m_inner;
    const std::atomic<bool> &m_release;
};

// A run long enough to watch: the titles of the player's playlist made large.
// The window lives through it (title animation, progress on the button, the
// compact window), a click asks, "Ja" stops it, and the next Sync completes.
TEST_F(DemoSyncTest, ALongCopyShowsProgressAndStopsOnRequest)
{
    constexpr std::uintmax_t Large = 192u << 20;
    for (const Title &title : Lieblingslieder)
        fs::resize_file(pc() / title.source, Large);
    std::atomic<bool> release{false};
    setSyncFunctionForTesting([&release](const SyncRequest &request, const SyncOptions &options) {
        HeldProgress held(options.progress, release);
        SyncOptions heldOptions = options;
        heldOptions.progress = &held;
        return SyncPlaylist(request.libraryPath, request.playerDrive, request.playlistName, request.subDirectory,
                            heldOptions);
    });
    struct Unhold
    {
        std::atomic<bool> &release;
        ~Unhold()
        {
            release = true;
            setSyncFunctionForTesting({});
        }
    } unhold{release};
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    auto *sync = control<ProgressButton>(m_form.get(), "Button1");
    auto *arrows = control<UpDown>(m_form.get(), "UpDown1");
    auto *shrink = m_form->findChild<VclTimer *>(QStringLiteral("Timer2"));
    auto *restore = m_form->findChild<VclTimer *>(QStringLiteral("Timer3"));
    ASSERT_TRUE(sync && arrows && shrink && restore);
    const QRegularExpression counts(QStringLiteral("^(\\d+) / 7$"));

    sync->click();
    ASSERT_TRUE(processEventsUntil([&] { return counts.match(sync->text()).hasMatch(); }))
        << "the button never showed the counts: " << qPrintable(sync->text());
    const QString firstTitle = m_form->windowTitle();
    screenshot(m_form.get(), "xvfb-long-copy-1.png");
    ASSERT_TRUE(processEventsUntil([&] { return m_form->windowTitle() != firstTitle || !m_form->syncRunning(); }));
    ASSERT_TRUE(m_form->syncRunning()) << "the copy ended too soon to be watched";
    screenshot(m_form.get(), "xvfb-long-copy-2.png");
    EXPECT_NE(m_form->windowTitle(), firstTitle) << "the title animation runs during the copy";
    EXPECT_TRUE(counts.match(sync->text()).hasMatch()) << qPrintable(sync->text());
    EXPECT_GE(sync->progress(), 0.0);
    EXPECT_FALSE(control<QPushButton>(m_form.get(), "Button2")->isEnabled());

    // Compact mode works during the run and still shows the counts.
    arrows->press(UpDown::Arrow::Up);
    ASSERT_TRUE(processEventsUntil([&] { return !shrink->isEnabled(); })) << "the shrink never ended";
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_form->syncRunning()) << "the copy ended too soon to be watched";
    EXPECT_TRUE(counts.match(sync->text()).hasMatch()) << qPrintable(sync->text());
    screenshot(m_form.get(), "xvfb-long-copy-compact.png");

    // A click asks; "Ja" stops the run after the file in hand.
    Prompts::presetQuestion(true);
    sync->click();
    release = true;
    ASSERT_TRUE(processEventsUntil([this] { return !m_form->syncRunning(); })) << "the cancelled run never ended";
    ASSERT_EQ(Prompts::prompts().size(), 1u);
    EXPECT_EQ(Prompts::prompts()[0].kind, Prompts::Kind::Question);
    EXPECT_EQ(Prompts::prompts()[0].text, QStringLiteral("Sync abbrechen?"));
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_TRUE(Prompts::boxes()[0].text.startsWith(QStringLiteral("Abgebrochen: ")))
        << qPrintable(Prompts::boxes()[0].text);
    EXPECT_EQ(Prompts::boxes()[0].icon, Prompts::Icon::None);
    EXPECT_EQ(sync->text(), QStringLiteral("Sync"));
    EXPECT_TRUE(control<QPushButton>(m_form.get(), "Button2")->isEnabled());
    // No half-copied title stands under its name.
    for (const Title &title : Lieblingslieder) {
        const fs::path copy = player() / "Musik" / title.diskName;
        if (fs::exists(copy)) {
            EXPECT_EQ(fs::file_size(copy), Large) << copy;
        }
    }

    arrows->press(UpDown::Arrow::Down);
    ASSERT_TRUE(processEventsUntil([&] { return !restore->isEnabled(); })) << "the restore never ended";
    Prompts::reset();
    pressSync();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_TRUE(Prompts::boxes()[0].text.startsWith(QStringLiteral("Abgeschlossen!\n")))
        << qPrintable(Prompts::boxes()[0].text);
    for (const Title &title : Lieblingslieder)
        EXPECT_EQ(fs::file_size(player() / "Musik" / title.diskName), Large) << title.diskName;
    screenshot(m_form.get(), "xvfb-long-copy-done.png");
}

// The upper arrow shrinks the real window to the Sync button and the arrows;
// both must still be on top and clickable there, or the window can never be
// restored. The lower arrow brings back the created size and layout.
TEST_F(DemoSyncTest, CompactModeKeepsSyncAndArrowsInView)
{
    startProgram();
    ASSERT_FALSE(HasFatalFailure());
    auto *sync = control<QPushButton>(m_form.get(), "Button1");
    auto *arrows = control<UpDown>(m_form.get(), "UpDown1");
    auto *version = control<QLabel>(m_form.get(), "Label1");
    auto *shrink = m_form->findChild<VclTimer *>(QStringLiteral("Timer2"));
    auto *restore = m_form->findChild<VclTimer *>(QStringLiteral("Timer3"));
    ASSERT_TRUE(sync && arrows && version && shrink && restore);
    const QSize normal(NormalWidth, NormalHeight);
    const QPoint syncHome = sync->pos();
    const QPoint arrowsHome = arrows->pos();

    arrows->press(UpDown::Arrow::Up);
    ASSERT_TRUE(processEventsUntil([&] { return !shrink->isEnabled(); })) << "the shrink never ended";
    QCoreApplication::processEvents();
    const QSize compact = outerSize(m_form.get());
    EXPECT_LE(compact.width(), 118);
    EXPECT_LE(compact.height(), 70);
    EXPECT_FALSE(version->isVisible());
    for (QWidget *moving : {static_cast<QWidget *>(sync), static_cast<QWidget *>(arrows)}) {
        EXPECT_TRUE(m_form->rect().contains(moving->geometry())) << qPrintable(moving->objectName());
        // What a click at the control's middle reaches: the control itself,
        // not the banner or another control drawn over it.
        QWidget *hit = m_form->childAt(moving->geometry().center());
        EXPECT_TRUE(hit == moving || moving->isAncestorOf(hit)) << qPrintable(moving->objectName()) << " is covered by "
                                                                << (hit ? qPrintable(hit->objectName()) : "nothing");
    }
    screenshot(m_form.get(), "xvfb-demo-compact.png");

    arrows->press(UpDown::Arrow::Down);
    ASSERT_TRUE(processEventsUntil([&] { return !restore->isEnabled(); })) << "the restore never ended";
    QCoreApplication::processEvents();
    EXPECT_EQ(outerSize(m_form.get()), normal);
    EXPECT_EQ(sync->pos(), syncHome);
    EXPECT_EQ(arrows->pos(), arrowsHome);
    EXPECT_TRUE(version->isVisible());
    EXPECT_EQ(TempWorld::readFile(m_demo / "config" / "melodrop" / "melodrop.ini"),
              "[iTunes]\r\nPath=C:\\Musik\\iTunes\\iTunes Music Library.xml\r\n"
              "[Melodrop]\r\nFensterModus=norma\r\n");
}

// A real player plugged in while the demo runs: the demo's other letters are
// entries that lead nowhere, so the stick gets none, and neither does the
// file system's root.
TEST_F(DemoSyncTest, StickPluggedInStaysOutOfTheDemo)
{
    const fs::path stick = m_world->mediaRoot() / "PLAYER";
    fs::create_directories(stick);
    TempWorld::writeFile(stick / ".index.dat", "");
    TempWorld::writeFile(m_world->mountTable(), "40 1 8:17 / " + stick.string() + " rw shared:1 - vfat /dev/sdb1 rw\n");
    std::string letters;
    for (const MappedDrive &drive : mappedDrives())
        letters += drive.letter;
    EXPECT_EQ(letters, "CE");
    startProgram();
    EXPECT_EQ(labelText("Label2"), "MP3Player an E:");
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        fprintf(stderr, "these tests need a real X display (platform xcb), not %s\n",
                qPrintable(QGuiApplication::platformName()));
        return 1;
    }
    return RUN_ALL_TESTS();
}
