#pragma once
// One program at a time: two programs working on the same settings files and
// the same player would overwrite each other's choices and copy the playlist
// twice. The first start holds a lock file in the Windows directory and
// listens on a local socket; a later start finds the lock held, asks the
// running program over the socket to bring its window to the front, and ends.
// Keyed on the Windows directory, so programs with separate Windows
// directories (test worlds) never meet.
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // `directory`: the native path of the Windows directory.
    explicit SingleInstance(const QString &directory, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only program: it then holds the lock and listens
    // until it is destroyed. False when another program holds the lock; that
    // program has been asked to come to the front. A lock that cannot be
    // taken for any other reason (a Windows directory that cannot be
    // created) does not keep the program from starting.
    bool claim();

    // The local socket's name for a Windows directory.
    static QString serverName(const QString &directory);

signals:
    // A later start asked this program to bring its window to the front.
    void activationRequested();

private:
    void acceptConnections();
    bool askRunningProgram();

    QString m_directory;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};
