#pragma once
// Shared fixture of the window tests: a world of its own (Windows directory,
// drives), the two forms created as the program creates them, prompts answered
// through the facade, and helpers to read controls by their object names.
#include "Unit2.h"
#include "forms/ansi.h"
#include "forms/prompts.h"
#include "forms/widgets.h"
#include "main.h"
#include "testenv.h"
#include "texts.h"
#include "winapi/errors.h"
#include "winapi/profile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class FormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prompts::setUnattended(true);
        Prompts::reset();
        setWindowSystemMinimumForTesting(QSize());
        // The globals start empty or zero, as at program start.
        PlayerDrive.clear();
        LibraryPath.clear();
        NormalHeight = 0;
        NormalWidth = 0;
    }

    void TearDown() override
    {
        chooser.reset();
        form.reset();
        setWindowSystemMinimumForTesting(QSize());
        EXPECT_EQ(Prompts::pendingAnswers(), 0) << "a preset answer was never asked for";
        Prompts::reset();
    }

    // Creates Form1 (which runs FormCreate) and then the hidden Form2.
    void start()
    {
        form = std::make_unique<TForm1>();
        chooser = std::make_unique<TForm2>();
    }

    template <typename T = QWidget> T *control(const char *name) const
    {
        T *found = form->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            ADD_FAILURE() << "no control " << name;
        return found;
    }

    // Runs the event loop until cond holds; false when it does not within a
    // generous limit, so that a stuck run fails the test instead of hanging it.
    static bool processEventsUntil(const std::function<bool()> &cond)
    {
        QElapsedTimer clock;
        clock.start();
        while (!cond()) {
            if (clock.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return true;
    }

    // A sync runs on its own thread: waits until its end has been shown.
    void finishSync()
    {
        EXPECT_TRUE(processEventsUntil([this] { return !form->syncRunning(); })) << "the sync run never ended";
    }

    // Presses Sync and waits for the run's end.
    void sync()
    {
        control<QPushButton>("Button1")->click();
        finishSync();
    }

    // A label's text in Windows-1252, as the engine sees it.
    std::string label(const char *name) const { return toAnsi(control<QLabel>(name)->text()); }
    VclTimer *timer(const char *name) const { return control<VclTimer>(name); }
    UpDown *upDown() const { return control<UpDown>("UpDown1"); }

    std::filesystem::path pcSettingsPath() const { return world.windowsDir() / "melodrop.ini"; }

    void writePcSettings(const std::string &bytes) { TempWorld::writeFile(pcSettingsPath(), bytes); }

    // A drive that the start-up scan takes for the player: mapped, index in its root.
    std::filesystem::path mapPlayer(char letter)
    {
        std::filesystem::path root = world.mapDrive(letter);
        TempWorld::writeFile(root / ".index.dat", "");
        return root;
    }

    // One key of a settings file through the profile functions (Windows-1252 name).
    static std::string profileValue(const std::string &file, const char *section, const char *key)
    {
        char buffer[2048];
        DWORD n = GetPrivateProfileStringA(section, key, "<absent>", buffer, sizeof buffer, file.c_str());
        return std::string(buffer, n);
    }

    // The text of the standard error box for a message.
    static QString errorBox(const std::string &message) { return fromAnsi(errorBoxText(message)); }

    std::string lastBoxText() const
    {
        if (Prompts::boxes().empty())
            return "<no box>";
        return toAnsi(Prompts::boxes().back().text);
    }

    TempWorld world;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TForm2> chooser;
};
