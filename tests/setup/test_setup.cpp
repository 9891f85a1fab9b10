// The setup program as a user's Windows meets it: installed and removed
// silently (/S), the program started from where the setup put it. Runs under
// Wine on a display of its own (tests/setup/check.sh), in a fresh prefix; the
// setup's path comes in MELODROP_SETUP. Waits are for a state the programs
// reach, with a generous limit that only a hang reaches.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr wchar_t UninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\MelodropPC";

fs::path knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    fs::path result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
        result = path;
    CoTaskMemFree(path);
    return result;
}

fs::path installFolder()
{
    return knownFolder(FOLDERID_ProgramFiles) / "MelodropPC";
}
fs::path startMenuEntry()
{
    return knownFolder(FOLDERID_CommonPrograms) / "MelodropPC.lnk";
}
fs::path desktopEntry()
{
    return knownFolder(FOLDERID_PublicDesktop) / "MelodropPC.lnk";
}
fs::path userSettings()
{
    return knownFolder(FOLDERID_RoamingAppData) / "MelodropPC" / "melodrop.ini";
}

std::string bytesOf(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool waitFor(const std::function<bool()> &done, DWORD limitMs = 120000)
{
    for (DWORD waited = 0; waited < limitMs; waited += 100) {
        if (done())
            return true;
        Sleep(100);
    }
    return done();
}

// Runs a program as Explorer would (ShellExecuteEx: a setup that asks for
// elevation cannot be started with CreateProcess on Windows) and returns its
// exit code.
DWORD runAndWait(const fs::path &program, const std::wstring &parameters)
{
    SHELLEXECUTEINFOW run{};
    run.cbSize = sizeof(run);
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    run.lpFile = program.c_str();
    run.lpParameters = parameters.c_str();
    run.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&run) || !run.hProcess)
        return 0xFFFFFFFF;
    DWORD code = 0xFFFFFFFE;
    if (WaitForSingleObject(run.hProcess, 300000) == WAIT_OBJECT_0)
        GetExitCodeProcess(run.hProcess, &code);
    CloseHandle(run.hProcess);
    return code;
}

fs::path setupProgram()
{
    const char *setup = std::getenv("MELODROP_SETUP");
    return setup ? fs::path(setup) : fs::path();
}

DWORD install()
{
    return runAndWait(setupProgram(), L"/S");
}

// The uninstaller hands over to a copy of itself in the temporary folder (so
// that it can delete itself) and ends at once: done is when the folder is gone.
bool uninstall()
{
    if (runAndWait(installFolder() / "Uninstall.exe", L"/S") != 0)
        return false;
    return waitFor([] { return !fs::exists(installFolder()) && !fs::exists(startMenuEntry()); });
}

std::wstring registryText(const wchar_t *name)
{
    wchar_t value[1024] = L"";
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, UninstallKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return L"<absent>";
    return value;
}

DWORD registryNumber(const wchar_t *name)
{
    DWORD value = 0xFFFFFFFF;
    DWORD size = sizeof(value);
    RegGetValueW(HKEY_LOCAL_MACHINE, UninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

bool uninstallEntryThere()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKey, 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// MelodropPC started from the install folder, as the Start-menu entry starts it.
class InstalledProgram
{
public:
    InstalledProgram()
    {
        std::wstring commandLine = L"\"" + (installFolder() / "MelodropPC.exe").wstring() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &info)) {
            CloseHandle(info.hThread);
            m_process = info.hProcess;
            m_processId = info.dwProcessId;
        }
    }
    ~InstalledProgram()
    {
        if (!m_process)
            return;
        if (HWND window = mainWindow())
            PostMessageW(window, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(m_process, 30000) != WAIT_OBJECT_0)
            TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, 30000);
        CloseHandle(m_process);
    }
    InstalledProgram(const InstalledProgram &) = delete;
    InstalledProgram &operator=(const InstalledProgram &) = delete;

    // Its main window, once it is shown.
    HWND mainWindow() const
    {
        HWND window = nullptr;
        while ((window = FindWindowExW(nullptr, window, L"TForm1", nullptr)) != nullptr) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == m_processId && IsWindowVisible(window))
                return window;
        }
        return nullptr;
    }
    bool running() const { return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }

private:
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
};

class SetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::is_regular_file(setupProgram())) << "MELODROP_SETUP names no setup program";
        ASSERT_FALSE(fs::exists(installFolder())) << "a MelodropPC is installed already";
    }
    void TearDown() override
    {
        if (fs::exists(installFolder() / "Uninstall.exe"))
            uninstall();
    }
};

} // namespace

TEST_F(SetupTest, InstallsStartsAndUninstallsKeepingTheSettings)
{
    // The user's settings from an earlier use, in the place the program keeps them.
    const std::string settings = "[iTunes]\r\nPath=C:\\iTunes\\iTunes Music Library.xml\r\n";
    fs::create_directories(userSettings().parent_path());
    std::ofstream(userSettings(), std::ios::binary) << settings;

    ASSERT_EQ(install(), 0u);
    EXPECT_EQ(bytesOf(installFolder() / "MelodropPC.exe"), bytesOf(MELODROP_WIN32_EXECUTABLE));
    EXPECT_TRUE(fs::is_regular_file(installFolder() / "Uninstall.exe"));
    EXPECT_TRUE(fs::is_regular_file(startMenuEntry()));
    EXPECT_FALSE(fs::exists(desktopEntry())) << "the desktop shortcut is made only when chosen";

    const std::wstring folder = installFolder().wstring();
    const struct
    {
        const wchar_t *name;
        std::wstring value;
    } texts[] = {
        {L"DisplayName", L"MelodropPC"},
        {L"DisplayVersion", MELODROP_VERSION_W},
        {L"Publisher", L"MelodropPC developers"},
        {L"DisplayIcon", L"\"" + folder + L"\\MelodropPC.exe\",0"},
        {L"UninstallString", L"\"" + folder + L"\\Uninstall.exe\""},
        {L"QuietUninstallString", L"\"" + folder + L"\\Uninstall.exe\" /S"},
    };
    for (const auto &text : texts)
        EXPECT_EQ(registryText(text.name), text.value) << fs::path(text.name).string();
    EXPECT_EQ(registryNumber(L"NoModify"), 1u);
    EXPECT_EQ(registryNumber(L"NoRepair"), 1u);
    // In KiB, the program's size rounded up.
    const DWORD kib = static_cast<DWORD>((fs::file_size(installFolder() / "MelodropPC.exe") + 1023) / 1024);
    EXPECT_GE(registryNumber(L"EstimatedSize"), kib);
    EXPECT_LT(registryNumber(L"EstimatedSize"), kib + 1024);

    {
        InstalledProgram program;
        EXPECT_TRUE(waitFor([&] { return program.mainWindow() != nullptr || !program.running(); }, 60000));
        EXPECT_NE(program.mainWindow(), nullptr) << "the installed program shows no window";
    }

    ASSERT_TRUE(uninstall());
    EXPECT_FALSE(fs::exists(installFolder()));
    EXPECT_FALSE(fs::exists(startMenuEntry()));
    EXPECT_FALSE(uninstallEntryThere());
    ASSERT_TRUE(fs::is_regular_file(userSettings()));
    // The program may have added its window mode; the user's path stays.
    EXPECT_NE(bytesOf(userSettings()).find(settings), std::string::npos) << bytesOf(userSettings());
}

TEST_F(SetupTest, ReplacesAnOlderVersionOnceTheRunningProgramIsClosed)
{
    ASSERT_EQ(install(), 0u);
    // An older version's traces: another program file, another version.
    std::ofstream(installFolder() / "MelodropPC.exe", std::ios::binary | std::ios::trunc) << "older";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key), ERROR_SUCCESS);
    const wchar_t older[] = L"0.3.0.0";
    RegSetValueExW(key, L"DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE *>(older), sizeof(older));
    RegCloseKey(key);

    // A running MelodropPC keeps its files: a silent setup ends (code 2)
    // without touching them, since no one is there to close it.
    std::ofstream(installFolder() / "MelodropPC.exe", std::ios::binary | std::ios::trunc)
        << bytesOf(MELODROP_WIN32_EXECUTABLE);
    {
        InstalledProgram program;
        ASSERT_TRUE(waitFor([&] { return program.mainWindow() != nullptr; }, 60000));
        EXPECT_EQ(install(), 2u);
        EXPECT_TRUE(program.running());
        EXPECT_EQ(registryText(L"DisplayVersion"), L"0.3.0.0");
    }
    std::ofstream(installFolder() / "MelodropPC.exe", std::ios::binary | std::ios::trunc) << "older";

    ASSERT_EQ(install(), 0u);
    EXPECT_EQ(bytesOf(installFolder() / "MelodropPC.exe"), bytesOf(MELODROP_WIN32_EXECUTABLE));
    EXPECT_EQ(registryText(L"DisplayVersion"), MELODROP_VERSION_W);
}
