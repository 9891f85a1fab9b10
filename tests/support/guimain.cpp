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
