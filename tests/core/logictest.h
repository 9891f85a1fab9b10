#pragma once
// The window logic without a window: a view that records what it was told
// and answers its prompts from answers given in advance, a desktop of the
// test's own, and a world with drives. Posted calls wait in the view until
// the test delivers them, as a window's message loop would.
#include "common/cp1252.h"
#include "logic/mainlogic.h"
#include "testenv.h"
#include "winapi/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class RecordingView : public MainView
{
public:
    struct Prompt
    {
        std::string kind; // "text", "file" or "question"
        std::string caption;
        std::string text;
        std::string current;
    };
    struct Box
    {
        BoxIcon icon;
        std::string text;
        std::string details;
    };

    // Answers, used in order; a prompt without one is cancelled (a question
    // answered "Nein").
    std::deque<std::optional<std::string>> textAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<bool> yesNoAnswers;
    // Runs while a question is open, before it is answered.
    std::function<void()> whileAsking;

    std::map<MainLabel, std::pair<std::string, std::string>> labels; // text, tooltip
    std::vector<Prompt> prompts;
    std::vector<Box> boxes;
    std::vector<PlaylistChoice> chooser;
    int chooserSelected = -2; // -2: never shown
    int chooserShown = 0;
    std::vector<std::string> buttonTexts; // "Sync", "…", "n / N", each change once
    bool inputsEnabled = true;
    std::map<MainTimer, bool> timers{{MainTimer::Title, true}};

    // Forgets what was told and asked, as a new window would have it.
    void reset()
    {
        textAnswers.clear();
        fileAnswers.clear();
        yesNoAnswers.clear();
        whileAsking = nullptr;
        labels.clear();
        prompts.clear();
        boxes.clear();
        chooser.clear();
        chooserSelected = -2;
        chooserShown = 0;
        buttonTexts.clear();
        inputsEnabled = true;
        timers = {{MainTimer::Title, true}};
        const std::lock_guard lock(m_mutex);
        m_posted.clear();
    }

    std::string label(MainLabel label) const
    {
        const auto found = labels.find(label);
        return found == labels.end() ? "<unset>" : found->second.first;
    }
    std::string toolTip(MainLabel label) const
    {
        const auto found = labels.find(label);
        return found == labels.end() ? "<unset>" : found->second.second;
    }
    std::string lastBox() const { return boxes.empty() ? "<no box>" : boxes.back().text; }
    std::vector<Prompt> questions() const
    {
        std::vector<Prompt> found;
        for (const Prompt &prompt : prompts)
            if (prompt.kind == "question")
                found.push_back(prompt);
        return found;
    }

    // Delivers what was posted so far; false when nothing was.
    bool deliverPosted()
    {
        std::deque<std::function<void()>> calls;
        {
            const std::lock_guard lock(m_mutex);
            calls.swap(m_posted);
        }
        for (const std::function<void()> &call : calls)
            call();
        return !calls.empty();
    }
    // Delivers posted calls until `done` holds; false after a generous limit,
    // so that a stuck run fails the test instead of hanging it.
    bool deliverUntil(const std::function<bool()> &done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            if (!deliverPosted())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void showLabel(MainLabel label, const std::string &text, const std::string &toolTip) override
    {
        labels[label] = {text, toolTip};
    }
    std::optional<std::string> askText(const std::string &caption, const std::string &prompt,
                                       const std::string &current) override
    {
        prompts.push_back({"text", caption, prompt, current});
        return next(textAnswers);
    }
    std::optional<std::string> askFile(const std::string &filter, const std::string &initialPath) override
    {
        prompts.push_back({"file", filter, {}, initialPath});
        return next(fileAnswers);
    }
    bool askYesNo(const std::string &text, bool defaultYes) override
    {
        prompts.push_back({"question", "MelodropPC", text, defaultYes ? "Ja" : "Nein"});
        if (whileAsking)
            whileAsking();
        if (yesNoAnswers.empty())
            return false;
        const bool yes = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return yes;
    }
    void showBox(BoxIcon icon, const std::string &text, const std::string &details) override
    {
        boxes.push_back({icon, text, details});
    }
    void showChooser(const std::vector<PlaylistChoice> &choices, int selected) override
    {
        chooser = choices;
        chooserSelected = selected;
        ++chooserShown;
    }
    void clearChooser() override { chooser.clear(); }
    void showSyncButton(const SyncButtonState &state) override
    {
        std::string text = "Sync";
        if (state.kind == SyncButtonState::Kind::Reading)
            text = "\xE2\x80\xA6";
        else if (state.kind == SyncButtonState::Kind::Copying)
            text = std::to_string(state.done) + " / " + std::to_string(state.total);
        if (buttonTexts.empty() || buttonTexts.back() != text)
            buttonTexts.push_back(text);
    }
    void setRunInputsEnabled(bool enabled) override { inputsEnabled = enabled; }
    void setTimer(MainTimer timer, bool on) override { timers[timer] = on; }
    void post(std::function<void()> call) override
    {
        const std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(call));
    }

private:
    static std::optional<std::string> next(std::deque<std::optional<std::string>> &answers)
    {
        if (answers.empty())
            return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::mutex m_mutex;
    std::deque<std::function<void()>> m_posted;
};

class TestDesktop : public Desktop
{
public:
    std::vector<DriveChoice> choices;
    std::string proposedLibrary;

    std::vector<DriveChoice> playerDriveChoices() const override { return choices; }
    std::optional<std::string> nativeLocation(const std::string &windowsPath) const override
    {
        return "<" + windowsPath + ">";
    }
    std::string proposedLibraryPath() const override { return proposedLibrary; }
    void watchDrives(std::function<void()> changed) override { m_changed = std::move(changed); }

    // A drive came or went.
    void drivesChanged() const
    {
        if (m_changed)
            m_changed();
    }
    bool watched() const { return static_cast<bool>(m_changed); }

private:
    std::function<void()> m_changed;
};

class LogicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlayerDrive.clear();
        LibraryPath.clear();
        NormalHeight = 0;
        NormalWidth = 0;
#ifdef _WIN32
        // Before anything writes to the system drive. The PC settings of the
        // user lie outside what the world cleans up: each test starts and
        // ends without them.
        driveC();
        std::error_code ec;
        std::filesystem::remove(pcSettingsPath(), ec);
#endif
    }
#ifdef _WIN32
    void TearDown() override
    {
        logic.reset();
        std::error_code ec;
        std::filesystem::remove(pcSettingsPath(), ec);
    }
#endif

    // Creates the logic and runs FormCreate as a window of 556 x 287 does.
    void start()
    {
        logic = std::make_unique<MainLogic>(view, desktop);
        logic->guarded([this] { logic->FormCreate(556, 287); });
    }
    // A handler as the window calls it.
    void handle(void (MainLogic::*handler)())
    {
        logic->guarded([&] { (logic.get()->*handler)(); });
    }

    // A drive that the start-up scan takes for the player: mapped, index in its root.
    std::filesystem::path mapPlayer(char letter)
    {
        std::filesystem::path root = world.mapDrive(letter);
        TempWorld::writeFile(root / ".index.dat", "");
        return root;
    }
    // C:, mapped once: on Windows the world then removes what a test added
    // to its root and to the folders there (the Windows directory).
    std::filesystem::path driveC()
    {
        if (m_driveC.empty())
            m_driveC = world.mapDrive('C');
        return m_driveC;
    }
    // The PC settings file: "melodrop.ini" in the Windows directory on Linux,
    // in the user's %APPDATA%\MelodropPC on Windows.
    std::filesystem::path pcSettingsPath() const
    {
#ifdef _WIN32
        const char *appData = std::getenv("APPDATA");
        return std::filesystem::path(appData ? appData : "C:\\users\\Public") / "MelodropPC" / "melodrop.ini";
#else
        return world.windowsDir() / "melodrop.ini";
#endif
    }
    // Its name as the profile functions take it.
    std::string pcSettingsName() const
    {
#ifdef _WIN32
        return utf8ToCp1252(utf8Of(pcSettingsPath()));
#else
        return "melodrop.ini";
#endif
    }
    void writePcSettings(const std::string &bytes)
    {
        TempWorld::writeFile(pcSettingsPath(), bytes);
    }
    // One key of a settings file through the profile functions (Windows-1252 name).
    static std::string profileValue(const std::string &file, const char *section, const char *key)
    {
        char buffer[2048];
        const DWORD n = GetPrivateProfileStringA(section, key, "<absent>", buffer, sizeof buffer, file.c_str());
        return std::string(buffer, n);
    }

    TempWorld world;
    RecordingView view;
    TestDesktop desktop;
    std::unique_ptr<MainLogic> logic;

private:
    std::filesystem::path m_driveC;
};
