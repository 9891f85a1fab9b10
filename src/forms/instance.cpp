#include "forms/instance.h"

#include "texts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

namespace {

constexpr char ActivationMessage[] = "raise\n";
// How long a later start tries to reach the program that holds the lock: it
// may have taken the lock a moment ago and not be listening yet.
constexpr int ReachMs = 5000;

// A lock file is written just after it is made. One that names no program
// a while later was left by a start that ended in between (a crash, a power
// cut): it would keep every later start out for good.
constexpr qint64 WriteLockMs = 5000;

bool namesNoProgram(const QLockFile &lock)
{
    qint64 pid = 0;
    QString hostName;
    QString appName;
    if (lock.getLockInfo(&pid, &hostName, &appName) && pid > 0)
        return false;
    const QFileInfo file(lock.fileName());
    return file.exists() && qAbs(file.lastModified().msecsTo(QDateTime::currentDateTime())) > WriteLockMs;
}

} // namespace

SingleInstance::SingleInstance(const QString &directory, QObject *parent) : QObject(parent), m_directory(directory)
{ }

SingleInstance::~SingleInstance()
{
    m_server.close();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstance::serverName(const QString &directory)
{
    // A name, not a path, keeps the socket's path short whatever the
    // directory's length; the hash of the directory keeps worlds apart.
    const QByteArray hash
        = QCryptographicHash::hash(QDir::cleanPath(directory).toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return QStringLiteral("MelodropPC-") + QString::fromLatin1(hash);
}

bool SingleInstance::claim()
{
    if (!QDir().mkpath(m_directory))
        return true;
    m_lock = std::make_unique<QLockFile>(m_directory + QLatin1Char('/') + QLatin1String(texts::InstanceLockFile));
    // Stale only when its program is gone (a crash): that is checked by process id.
    m_lock->setStaleLockTime(0);
    bool taken = m_lock->tryLock(0);
    if (!taken && m_lock->error() == QLockFile::LockFailedError) {
        // Two starts at one moment must not both remove a lock: the one that
        // comes second would remove the lock the first just made.
        QLockFile removing(m_lock->fileName() + QLatin1String(".rmlock"));
        if (removing.tryLock(0) && namesNoProgram(*m_lock))
            taken = m_lock->removeStaleLockFile() && m_lock->tryLock(0);
    }
    if (taken) {
        acceptConnections();
        return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError)
        return true;
    m_lock.reset();
    askRunningProgram();
    return false;
}

void SingleInstance::acceptConnections()
{
    const QString name = serverName(m_directory);
    // A socket left by a program that crashed; the lock says none runs now.
    QLocalServer::removeServer(name);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(name))
        return; // the program still runs; only a later start cannot reach it
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            // One line asks for the window, however the bytes arrive.
            auto readRequest = [this, socket] {
                if (socket->canReadLine()) {
                    socket->readAll();
                    emit activationRequested();
                }
            };
            connect(socket, &QLocalSocket::readyRead, this, readRequest);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            readRequest();
        }
    });
}

bool SingleInstance::askRunningProgram()
{
    const QDeadlineTimer deadline(ReachMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName(m_directory));
        if (socket.waitForConnected(500)) {
            socket.write(ActivationMessage);
            const bool sent = socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return sent;
        }
        QThread::msleep(100);
    }
    return false;
}
