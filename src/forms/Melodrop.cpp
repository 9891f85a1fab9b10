// MelodropPC: creates the main window and the hidden playlist chooser, then
// runs the event loop until the main window is closed. A program that runs
// already is brought to the front instead.
#include "Unit2.h"
#include "forms/instance.h"
#include "forms/widgets.h"
#include "linux/paths.h"
#include "main.h"
#include "version.h"

#include <QApplication>
#include <QIcon>

#include <memory>

int main(int, char **argv)
{
    // The tool reads no command line; Qt gets only the program's name.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral(MELODROP_INTERNAL_NAME));
    QApplication::setApplicationVersion(QStringLiteral(MELODROP_FILE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(MELODROP_DESKTOP_FILE_NAME));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/melodrop.png")));
    installGermanQtTexts();

    // Before any window: a second start must not touch the settings files.
    SingleInstance instance(QString::fromStdString(windowsDirectory()));
    if (!instance.claim())
        return 0;

    auto mainWindow = std::make_unique<TForm1>();
    auto chooser = std::make_unique<TForm2>();
    QObject::connect(&instance, &SingleInstance::activationRequested, mainWindow.get(),
                     [window = mainWindow.get()] { bringToFront(window); });
    mainWindow->show();
    return QApplication::exec();
}
