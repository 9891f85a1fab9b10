// Entry of the window tests: one QApplication for all of them.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The window tests need no display; the build's test listing runs without
    // one. The offscreen screen is a desktop of 1280 x 1024 (its own default
    // is smaller than the designed window positions need).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" MELODROP_TEST_DATA "/screen-desktop.json");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

// The leak checker's own thread dies at the exit of some Qt test processes (a
// signal 11 in its walk of the dynamic thread-local storage of the loaded
// plugins, the same tests every time), which fails a passing test. The window
// tests run without the leak check; the address and undefined-behaviour checks
// stay on, and the engine's tests keep the leak check.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
