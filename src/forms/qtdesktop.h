#pragma once
// The Linux desktop for the Qt window: LinuxDesktop, and the watch on the
// mount table that tells when a volume comes or goes, on Qt's event loop.
#include "linux/desktop.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QSocketNotifier;

// changed() when a volume is mounted or unmounted. The kernel marks the
// table as changed for poll (an exceptional condition); a table that is a
// plain file never shows one.
class MountWatch : public QObject
{
    Q_OBJECT

public:
    explicit MountWatch(QObject *parent = nullptr);
    ~MountWatch() override;

signals:
    void changed();

private:
    // The mount table, open for the watch on it; -1 when it cannot be read.
    int m_mountTable = -1;
    QSocketNotifier *m_notifier = nullptr;
};

class QtDesktop : public LinuxDesktop
{
public:
    // The watch lives as a child of `window`.
    explicit QtDesktop(QObject *window) : m_window(window) { }
    ~QtDesktop() override;
    void watchDrives(std::function<void()> changed) override;

private:
    QObject *m_window;
    // Goes with the window at the latest.
    QPointer<MountWatch> m_watch;
};
