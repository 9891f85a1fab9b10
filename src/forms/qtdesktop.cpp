/*
 * Waits on the mount table through Qt's event loop and passes changes on to one callback.
 * watchDrives replaces any earlier watch, and an empty callback leaves none. If the table cannot
 * be opened there is no notifier, and changed() is never emitted.
 */
#include "forms/qtdesktop.h"

#include "linux/drives.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

MountWatch::MountWatch(QObject *parent) : QObject(parent)
{
    m_mountTable = ::open(mountTablePath().c_str(), O_RDONLY | O_CLOEXEC);
    if (m_mountTable < 0)
        return;
    m_notifier = new QSocketNotifier(m_mountTable, QSocketNotifier::Exception, this);
    m_notifier->setObjectName(QStringLiteral("MountWatch"));
    connect(m_notifier, &QSocketNotifier::activated, this, &MountWatch::changed);
}

MountWatch::~MountWatch()
{
    // The notifier goes before the descriptor it watches.
    delete m_notifier;
    if (m_mountTable >= 0)
        ::close(m_mountTable);
}

QtDesktop::~QtDesktop()
{
    // Already null if the window went first.
    delete m_watch;
}

void QtDesktop::watchDrives(std::function<void()> changed)
{
    delete m_watch;
    m_watch = nullptr;
    if (!changed)
        return;
    m_watch = new MountWatch(m_window);
    QObject::connect(m_watch, &MountWatch::changed, m_window, std::move(changed));
}
