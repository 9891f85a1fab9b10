// One program at a time per Windows directory: a later start brings the
// running program's window to the front and ends without touching anything.
#include "forms/instance.h"
#include "linux/paths.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

QString windowsDir(const TempWorld &world)
{
    return QString::fromStdString(world.windowsDir().string());
}

// Runs the event loop until cond holds or a generous deadline passes.
bool waitFor(const std::function<bool()> &cond)
{
    QDeadlineTimer deadline(30000);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

TEST(SingleInstanceTest, ALaterStartAsksTheFirstToComeToTheFrontAndEnds)
{
    TempWorld world;
    SingleInstance first(windowsDir(world));
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(fs::exists(world.windowsDir() / "melodrop.lock"));
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    // The later start runs in its own thread here, as it would in its own
    // process, so that the first one's event loop can answer it.
    bool secondClaimed = true;
    QThread *later = QThread::create([&] {
        SingleInstance second(windowsDir(world));
        secondClaimed = second.claim();
    });
    later->start();
    EXPECT_TRUE(waitFor([&] { return later->isFinished(); }));
    delete later;
    EXPECT_FALSE(secondClaimed);
    EXPECT_TRUE(waitFor([&] { return asked.count() == 1; })) << "the first one was not asked";
    QCoreApplication::processEvents();
    EXPECT_EQ(asked.count(), 1);
}

TEST(SingleInstanceTest, TheLockEndsWithTheProgram)
{
    TempWorld world;
    {
        SingleInstance first(windowsDir(world));
        ASSERT_TRUE(first.claim());
    }
    SingleInstance next(windowsDir(world));
    EXPECT_TRUE(next.claim());
}

TEST(SingleInstanceTest, SeparateWindowsDirectoriesNeverMeet)
{
    TempWorld one;
    TempWorld other;
    SingleInstance a(windowsDir(one));
    SingleInstance b(windowsDir(other));
    EXPECT_TRUE(a.claim());
    EXPECT_TRUE(b.claim());
    EXPECT_NE(SingleInstance::serverName(windowsDir(one)), SingleInstance::serverName(windowsDir(other)));
}

TEST(SingleInstanceTest, AWindowsDirectoryThatCannotBeMadeDoesNotKeepTheProgramFromStarting)
{
    TempWorld world;
    TempWorld::writeFile(world.root() / "file", "");
    SingleInstance instance(QString::fromStdString((world.root() / "file" / "melodrop").string()));
    EXPECT_TRUE(instance.claim());
}

// The program itself, started twice in one world and once in another.
class ProgramInstanceTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (QProcess *program : {&m_first, &m_other}) {
            if (program->state() != QProcess::NotRunning) {
                program->kill();
                program->waitForFinished(10000);
            }
        }
        // A program killed leaves its socket in the temporary folder, which
        // outlives the worlds.
        for (const QString &dir : m_started)
            QLocalServer::removeServer(SingleInstance::serverName(dir));
    }

    void startIn(QProcess &program, const TempWorld &world)
    {
        m_started.push_back(windowsDir(world));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString((world.root() / "config").string()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Leaks at exit inside the libraries are no matter here.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(QString::fromStdString(world.root().string()));
        program.start(QStringLiteral(MELODROP_EXECUTABLE), {});
    }

    QProcess m_first;
    QProcess m_other;
    std::vector<QString> m_started; // the Windows directories of the programs started
};

TEST_F(ProgramInstanceTest, ASecondStartEndsAtOnceAndTouchesNothing)
{
    TempWorld world;
    const fs::path player = world.mapDrive('E');
    TempWorld::writeFile(player / ".index.dat", "");
    TempWorld::writeFile(world.windowsDir() / "melodrop.ini", "[iTunes]\r\nPath=C:\\x.xml\r\n");
    startIn(m_first, world);
    ASSERT_TRUE(m_first.waitForStarted(10000));
    // The first start has taken the lock and written the default playlist.
    ASSERT_TRUE(waitFor([&] {
        return fs::exists(world.windowsDir() / "melodrop.lock") && fs::exists(player / "melodrop.ini");
    })) << "the first start never got going";
    TempWorld::writeFile(player / "melodrop.ini", "[Melodrop]\r\nPlayliste=\r\n");
    const std::string before = TempWorld::snapshot(world.root());

    QProcess second;
    startIn(second, world);
    ASSERT_TRUE(second.waitForFinished(30000)) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(m_first.state(), QProcess::Running);
    // Its FormCreate would have written "mp3player" over the empty name.
    EXPECT_EQ(TempWorld::snapshot(world.root()), before);

    // A world of its own runs beside it.
    TempWorld otherWorld;
    startIn(m_other, otherWorld);
    ASSERT_TRUE(m_other.waitForStarted(10000));
    EXPECT_TRUE(waitFor([&] { return fs::exists(otherWorld.windowsDir() / "melodrop.lock"); }));
    EXPECT_EQ(m_other.state(), QProcess::Running);
}

TEST_F(ProgramInstanceTest, AProgramThatCrashedLeavesNoLockBehind)
{
    TempWorld world;
    startIn(m_first, world);
    ASSERT_TRUE(m_first.waitForStarted(10000));
    // The lock file names its program a moment after it appears.
    ASSERT_TRUE(waitFor([&] {
        const fs::path lock = world.windowsDir() / "melodrop.lock";
        return fs::exists(lock) && TempWorld::readFile(lock).find('\n') != std::string::npos;
    }));
    m_first.kill();
    ASSERT_TRUE(m_first.waitForFinished(10000));
    ASSERT_TRUE(fs::exists(world.windowsDir() / "melodrop.lock")) << "the crash left its lock";

    SingleInstance next(windowsDir(world));
    EXPECT_TRUE(next.claim());
    QSignalSpy asked(&next, &SingleInstance::activationRequested);
    QThread *later = QThread::create([&] {
        SingleInstance second(windowsDir(world));
        second.claim();
    });
    later->start();
    EXPECT_TRUE(waitFor([&] { return later->isFinished(); }));
    delete later;
    EXPECT_TRUE(waitFor([&] { return asked.count() == 1; })) << "the socket of the crashed program was not replaced";
}

// A lock file that names no program: a start that ended between making it and
// writing it. An old one is taken over; a new one may be a start in progress.
TEST_F(ProgramInstanceTest, ALockFileThatNamesNoProgramIsTakenOverOnceOld)
{
    TempWorld world;
    const fs::path lock = world.windowsDir() / "melodrop.lock";
    struct Case
    {
        const char *name;
        std::string text;
        bool old;
        bool claimed;
    };
    for (const Case &c : {Case{"empty and old", "", true, true}, Case{"garbled and old", "x\ny", true, true},
                          Case{"empty and new", "", false, false}}) {
        SCOPED_TRACE(c.name);
        TempWorld::writeFile(lock, c.text);
        if (c.old)
            TempWorld::setModified(lock, 2020, 1, 1);
        SingleInstance instance(windowsDir(world));
        EXPECT_EQ(instance.claim(), c.claimed);
        if (c.claimed) {
            const std::string text = TempWorld::readFile(lock);
            EXPECT_EQ(text.substr(0, text.find('\n')), std::to_string(QCoreApplication::applicationPid()));
        }
    }
}

} // namespace
