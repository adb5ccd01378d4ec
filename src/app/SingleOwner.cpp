// SPDX-License-Identifier: MIT
#include "app/SingleOwner.h"

#include "platform/Log.h"
#include "platform/PathBytes.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kv {
namespace {

// A request or an answer is one short line; anything longer is not one of ours.
constexpr qint64 longestLine = 64;

enum class Asked { Opened, NotListening, Dropped, NoAnswer };

// Asks the owner listening at `socketName` for a window, waiting for its answer until `deadline`.
Asked askForWindow(const QString& socketName, const QDeadlineTimer& deadline) {
    QLocalSocket socket;
    socket.connectToServer(socketName);
    // A refused connection fails at once; a listener that accepts nothing is waited on only briefly.
    if (!socket.waitForConnected(int(std::min<qint64>(deadline.remainingTime(), 1000))))
        return Asked::NotListening;
    socket.write(SingleOwner::newWindowRequest());
    if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 0))))
        return socket.state() == QLocalSocket::ConnectedState ? Asked::NoAnswer : Asked::Dropped;
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > longestLine)
            return Asked::NoAnswer;
        if (!socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 0))))
            return socket.state() == QLocalSocket::ConnectedState ? Asked::NoAnswer : Asked::Dropped;
    }
    return socket.readLine(longestLine + 1) == SingleOwner::windowOpenedAnswer() ? Asked::Opened : Asked::NoAnswer;
}

int openLockFile(const QString& path) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return -1;
    // Close-on-exec: a program a job runs must not inherit the lock and hold it past this process's end.
    return ::open(pathBytes(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

} // namespace

SingleOwner::Places SingleOwner::placesFor(const QString& settingsFolder) {
    Places places;
    places.lockFile = QDir(settingsFolder).filePath(QStringLiteral("owner.lock"));
    // Socket paths are short (108 bytes): the runtime folder, under a name told by the settings folder.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QByteArray tag =
        QCryptographicHash::hash(pathBytes(QDir(settingsFolder).absolutePath()), QCryptographicHash::Sha256).toHex();
    places.socketName = QDir(runtime).filePath(QStringLiteral("kestrovane-") + QString::fromLatin1(tag.left(16)));
    return places;
}

std::unique_ptr<SingleOwner> SingleOwner::claim(const Places& places, Claim& outcome,
                                                std::chrono::milliseconds patience) {
    const int fd = openLockFile(places.lockFile);
    if (fd < 0) {
        // Nothing can be held: this process goes on alone, as it did before there was a lock.
        log::line(QStringLiteral("Cannot open the lock file \"%1\": %2")
                      .arg(places.lockFile, QString::fromLocal8Bit(std::strerror(errno))));
        outcome = Claim::Owner;
        return std::unique_ptr<SingleOwner>(new SingleOwner(-1, places.socketName));
    }
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            outcome = Claim::Owner;
            return std::unique_ptr<SingleOwner>(new SingleOwner(fd, places.socketName));
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            log::line(QStringLiteral("Cannot lock \"%1\": %2")
                          .arg(places.lockFile, QString::fromLocal8Bit(std::strerror(errno))));
            outcome = Claim::Owner;
            return std::unique_ptr<SingleOwner>(new SingleOwner(fd, places.socketName));
        }
        const Asked asked = askForWindow(places.socketName, deadline);
        if (asked == Asked::Opened || asked == Asked::NoAnswer || deadline.hasExpired()) {
            ::close(fd);
            outcome = asked == Asked::Opened ? Claim::HandedOver : Claim::NoAnswer;
            return nullptr;
        }
        // Starting (not listening yet) or quitting (listening no more): soon it listens, or lets go of the lock.
        QThread::msleep(50);
    }
}

SingleOwner::SingleOwner(int lockFd, const QString& socketName) : m_lockFd(lockFd) {
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    });
    // Only this user may ask; a socket left by an owner that died is ours to replace, as the lock is ours.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    const QString folder = QFileInfo(socketName).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QLocalServer::removeServer(socketName);
    if (!m_server.listen(socketName))
        log::line(QStringLiteral("Cannot listen for other launches at \"%1\": %2").arg(socketName, m_server.errorString()));
}

SingleOwner::~SingleOwner() {
    stopListening();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void SingleOwner::stopListening() { m_server.close(); }

void SingleOwner::answer(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > longestLine)
            socket->abort();
        return;
    }
    if (socket->readLine(longestLine + 1) == newWindowRequest() && m_openWindow) {
        m_openWindow();
        socket->write(windowOpenedAnswer());
        socket->flush();
    }
    socket->disconnectFromServer();
}

} // namespace kv
