// Volumes that come and go while the window runs: the player found when it is
// plugged in, shown as not found when it goes, looked for again by Sync; the
// drive prompt lists what is there. First on a mount table written by the
// test, then on real mounts in a mount namespace of the test's own.
#include "formtest.h"

#include "linux/drives.h"
#include "linux/paths.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sched.h>
#include <sys/mount.h>

namespace fs = std::filesystem;

namespace {

class MountWatchTest : public FormTest
{
protected:
    // A folder below the world's media root that the mount table can list as
    // a volume.
    fs::path volume(const std::string &name)
    {
        const fs::path mountPoint = world.mediaRoot() / name;
        fs::create_directories(mountPoint);
        return mountPoint;
    }

    // The volumes in mount order.
    void mountTable(const std::vector<fs::path> &volumes)
    {
        std::string table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
        int id = 40;
        for (const fs::path &mountPoint : volumes) {
            // Blanks as the kernel writes them.
            std::string escaped;
            for (char c : mountPoint.string())
                escaped += c == ' ' ? std::string("\\040") : std::string(1, c);
            // A device number of its own for each volume, the same in every table.
            const std::size_t device = std::hash<std::string>()(mountPoint.string()) % 100000;
            table += std::to_string(id) + " 22 0:" + std::to_string(device) + " / " + escaped
                     + " rw,nosuid shared:" + std::to_string(id) + " - vfat /dev/sdb rw\n";
            ++id;
        }
        TempWorld::writeFile(world.mountTable(), table);
    }

    // A player with its settings: playlist and folder.
    fs::path playerVolume(const std::string &name, const std::string &playlist)
    {
        const fs::path root = volume(name);
        TempWorld::writeFile(root / ".index.dat", "");
        TempWorld::writeFile(root / "melodrop.ini", "[Melodrop]\r\nPlayliste=" + playlist + "\r\nPATHTO=Musik\\\r\n");
        return root;
    }
};

TEST_F(MountWatchTest, PlayerPluggedInIsFoundAndReadAndShownAsGoneWhenPulled)
{
    start();
    ASSERT_EQ(label("Label2"), texts::NoPlayerLabel);
    ASSERT_EQ(label("Label4"), "");

    const fs::path player = playerVolume("PLAYER", "Mix");
    const fs::path stick = volume("STICK");
    mountTable({stick, player});
    form->MountTableChanged();
    EXPECT_EQ(PlayerDrive, "E:");
    EXPECT_EQ(label("Label2"), "MP3Player an E:");
    EXPECT_EQ(label("Label4"), "Mix");
    EXPECT_EQ(label("Label5"), "Musik\\");

    // Another volume that comes changes nothing while the player stays.
    const fs::path other = playerVolume("ANDERER", "Anders");
    mountTable({stick, player, other});
    form->MountTableChanged();
    EXPECT_EQ(label("Label2"), "MP3Player an E:");
    EXPECT_EQ(label("Label4"), "Mix");

    // The player goes: the other one is found, with its settings.
    mountTable({stick, other});
    form->MountTableChanged();
    EXPECT_EQ(label("Label2"), "MP3Player an F:");
    EXPECT_EQ(label("Label4"), "Anders");

    mountTable({stick});
    form->MountTableChanged();
    EXPECT_EQ(PlayerDrive, "NOTFOUND");
    EXPECT_EQ(label("Label2"), texts::NoPlayerLabel);
    EXPECT_EQ(label("Label4"), "Anders") << "the last playlist stays shown";
    EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();
}

TEST_F(MountWatchTest, NewPlayerWithoutSettingsGetsTheDefaultPlaylistAsAtStart)
{
    start();
    const fs::path player = volume("PLAYER");
    TempWorld::writeFile(player / ".index.dat", "");
    mountTable({player});
    form->MountTableChanged();
    EXPECT_EQ(label("Label2"), "MP3Player an D:");
    EXPECT_EQ(label("Label4"), "mp3player");
    EXPECT_EQ(profileValue("D:\\melodrop.ini", "Melodrop", "Playliste"), "mp3player");
}

TEST_F(MountWatchTest, DriveChosenByHandStaysWhileItIsThere)
{
    const fs::path stick = volume("STICK");
    mountTable({stick});
    start();
    Prompts::presetInput(QStringLiteral("D"));
    form->Button2Click();
    ASSERT_EQ(PlayerDrive, "D:");

    const fs::path player = playerVolume("PLAYER", "Mix");
    mountTable({stick, player});
    form->MountTableChanged();
    EXPECT_EQ(PlayerDrive, "D:") << "the stick has no index yet, but it is the chosen player";
}

TEST_F(MountWatchTest, SyncLooksForAPlayerThatCameUnnoticed)
{
    const fs::path pc = world.mapDrive('C');
    TempWorld::writeFile(pc / "iTunes" / "iTunes Music Library.xml", TempWorld::readFile(testData("gui-library.xml")));
    TempWorld::writeFile(pc / "Musik" / "Song Eins.mp3", "ID3 eins");
    writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n");
    start();
    ASSERT_EQ(PlayerDrive, "NOTFOUND");

    const fs::path player = playerVolume("PLAYER", "Rock &#38; Roll");
    fs::create_directories(player / "Musik");
    mountTable({player});
    sync();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(toAnsi(Prompts::boxes()[0].text).substr(0, 15), "Abgeschlossen!\n");
    EXPECT_EQ(label("Label2"), "MP3Player an D:");
    EXPECT_EQ(TempWorld::readFile(player / "Musik" / "Song Eins.mp3"), "ID3 eins");
}

TEST_F(MountWatchTest, SyncAfterThePlayerWentLooksAgainFirst)
{
    const fs::path pc = world.mapDrive('C');
    TempWorld::writeFile(pc / "iTunes" / "iTunes Music Library.xml", TempWorld::readFile(testData("gui-library.xml")));
    TempWorld::writeFile(pc / "Musik" / "Song Eins.mp3", "ID3 eins");
    writePcSettings("[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n");
    const fs::path first = playerVolume("ERSTER", "Rock &#38; Roll");
    mountTable({first});
    start();
    ASSERT_EQ(PlayerDrive, "D:");

    // Swapped without the window noticing: D: is gone, the new one is E:.
    const fs::path second = playerVolume("ZWEITER", "Rock &#38; Roll");
    fs::create_directories(second / "Musik");
    mountTable({first, second});
    ASSERT_EQ(toNativePath("E:"), second.string());
    mountTable({second});
    sync();
    ASSERT_EQ(Prompts::boxes().size(), 1u);
    EXPECT_EQ(toAnsi(Prompts::boxes()[0].text).substr(0, 15), "Abgeschlossen!\n");
    EXPECT_EQ(label("Label2"), "MP3Player an E:");
    EXPECT_EQ(TempWorld::readFile(second / "Musik" / "Song Eins.mp3"), "ID3 eins");
}

TEST_F(MountWatchTest, DrivePromptListsTheDrivesThereAre)
{
    const fs::path player = volume("MY PLAYER");
    mountTable({player});
    const fs::path pc = world.mapDrive('C');
    start();

    Prompts::presetInput(QStringLiteral("D"));
    form->Button2Click();
    ASSERT_EQ(Prompts::prompts().size(), 1u);
    const QString expected = QStringLiteral("Wie ist der Laufwerksbuchstabe vom Player (A-Z)\n\nC: drive-c (")
                             + QString::fromStdString(pc.string()) + QStringLiteral(")\nD: MY PLAYER (")
                             + QString::fromStdString(player.string()) + QStringLiteral(")");
    EXPECT_EQ(Prompts::prompts()[0].text, expected);
    EXPECT_EQ(PlayerDrive, "D:");
}

class RealMountTest : public MountWatchTest
{
protected:
    void SetUp() override
    {
        MountWatchTest::SetUp();
        if (!enterPrivateMounts())
            GTEST_SKIP() << "mounting a volume needs root (a private mount namespace): " << std::strerror(errno);
        setMountTableForTesting("/proc/self/mountinfo", {world.mediaRoot().string()});
    }

    void TearDown() override
    {
        for (const fs::path &mountPoint : mounted)
            umount2(mountPoint.c_str(), MNT_DETACH);
        MountWatchTest::TearDown();
    }

    fs::path mountVolume(const std::string &name)
    {
        const fs::path mountPoint = volume(name);
        EXPECT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
        mounted.push_back(mountPoint);
        return mountPoint;
    }

    void unmountVolume(const fs::path &mountPoint)
    {
        ASSERT_EQ(umount2(mountPoint.c_str(), 0), 0) << std::strerror(errno);
        std::erase(mounted, mountPoint);
    }

    // Lets the window's event loop run until Label2 shows the text, or gives
    // up after a generous while (the watch never saw the change).
    bool labelBecomes(const std::string &text)
    {
        QElapsedTimer waited;
        waited.start();
        while (label("Label2") != text && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        return label("Label2") == text;
    }

    std::vector<fs::path> mounted;
};

TEST_F(RealMountTest, TmpfsBelowTheMediaRootIsADriveAndThePlayer)
{
    const fs::path player = mountVolume("PLAYER");
    TempWorld::writeFile(player / ".index.dat", "");
    TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\n");
    EXPECT_EQ(toNativePath("D:\\.index.dat"), (player / ".index.dat").string());
    start();
    EXPECT_EQ(label("Label2"), "MP3Player an D:");
    EXPECT_EQ(label("Label4"), "Mix");
}

TEST_F(RealMountTest, VolumeComingAndGoingWhileTheWindowRuns)
{
    start();
    ASSERT_EQ(label("Label2"), texts::NoPlayerLabel);
    ASSERT_NE(form->findChild<QSocketNotifier *>(QStringLiteral("MountWatch")), nullptr);

    // Mounted empty, then made the player: the mount alone finds no index.
    const fs::path player = mountVolume("PLAYER");
    TempWorld::writeFile(player / ".index.dat", "");
    TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=Mix\r\n");
    const fs::path stick = mountVolume("STICK");
    EXPECT_TRUE(labelBecomes("MP3Player an D:")) << label("Label2");
    EXPECT_EQ(label("Label4"), "Mix");

    unmountVolume(player);
    EXPECT_TRUE(labelBecomes(texts::NoPlayerLabel)) << label("Label2");

    // Back again, it takes the lowest free letter once more.
    const fs::path again = mountVolume("PLAYER");
    TempWorld::writeFile(again / ".index.dat", "");
    unmountVolume(stick);
    EXPECT_TRUE(labelBecomes("MP3Player an D:")) << label("Label2");
    EXPECT_TRUE(Prompts::boxes().empty()) << lastBoxText();
}

} // namespace
