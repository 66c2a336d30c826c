/*
 * Lets one process hold a file lock in a folder and makes later starts send it their paths over a
 * local socket. claim alternates between trying the lock and handOver until one succeeds or the
 * time is up. The holder then calls listen; receive collects each connection's bytes until parsed
 * finds the end of the message, answers with one byte and emits the paths. The sending side uses
 * plain system calls and needs no event loop, while the receiving side depends on one.
 */
#include "System/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlane {
namespace {

constexpr qsizetype maxMessageSize = 1 << 20;
constexpr int connectionTimeoutMs = 10000;
constexpr char accepted = '1';

// The paths, each ended by a NUL, and an empty entry that ends the message
// (an empty path is never sent).
QByteArray message(const QStringList& paths)
{
    QByteArray bytes;
    for (const QString& path : paths) {
        if (!path.isEmpty()) {
            // The path is made absolute here because the receiving process may have another
            // current folder.
            bytes += QFile::encodeName(QFileInfo(path).absoluteFilePath());
            bytes += '\0';
        }
    }
    // "/a" and "/b" become "/a", NUL, "/b", NUL, NUL; without paths the message is a single NUL.
    bytes += '\0';
    return bytes;
}

// The paths of a complete message; none while more is to come.
std::optional<QStringList> parsed(const QByteArray& bytes)
{
    QStringList paths;
    qsizetype position = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\0', position);
        if (end < 0) {
            return std::nullopt;
        }
        // For "/a", NUL, NUL the first search ends at 2 and moves the position to 3; the next
        // finds the NUL at 3 itself, an empty entry, and the list is complete.
        if (end == position) {
            return paths;
        }
        paths.append(QFile::decodeName(bytes.mid(position, end - position)));
        position = end + 1;
    }
}

int remainingMs(const QElapsedTimer& clock, int totalMs)
{
    // Never below zero, as poll takes a negative timeout as waiting without end.
    return std::max(0, totalMs - int(clock.elapsed()));
}

bool sendAll(int fd, const QByteArray& bytes, const QElapsedTimer& clock, int totalMs)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        pollfd ready{fd, POLLOUT, 0};
        // Each wait gets only what is left of the total, so a receiver that reads slowly cannot
        // stretch the limit with each piece.
        if (::poll(&ready, 1, remainingMs(clock, totalMs)) <= 0) {
            return false;
        }
        // MSG_NOSIGNAL turns a connection closed by the other side into an error return; otherwise
        // SIGPIPE would by default end this process.
        const ssize_t count = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        sent += count;
    }
    return true;
}

bool isSameUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t length = sizeof peer;
    // The kernel supplies the peer's user, not the message, so the sender cannot state another
    // one. A failed query counts as a different user.
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance()
{
    if (m_server) {
        m_server->close();
    }
    if (m_lock >= 0) {
        ::close(m_lock);
    }
}

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(QStringLiteral("vorlane.socket"));
}

SingleInstance::Role SingleInstance::claim(const QStringList& paths, int waitMs)
{
    QDir().mkpath(m_folder);
    const QByteArray lockPath = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("vorlane.lock")));
    // O_CLOEXEC keeps the descriptor out of programs this process starts, which would otherwise
    // hold the lock on after it ends. O_NOFOLLOW makes the open fail when the lock path is a
    // symbolic link.
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Without a place for the lock the program still runs, as before.
        return Role::primary;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The descriptor stays open for the life of the object, as closing it releases the
            // lock.
            m_lock = fd;
            return Role::primary;
        }
        // Any other error means that locking does not work here, not that someone holds the lock;
        // the program then runs without one.
        if (errno != EWOULDBLOCK) {
            ::close(fd);
            return Role::primary;
        }
        // The attempts share one budget: with 30000 ms in all and 12000 gone, this one gets 18000.
        const Role handed = handOver(paths, remainingMs(clock, waitMs));
        // A holder that has just died leaves the lock free: then this start
        // becomes the program.
        if (handed == Role::handedOver || remainingMs(clock, waitMs) == 0) {
            ::close(fd);
            return handed;
        }
        ::usleep(50'000);
    }
}

SingleInstance::Role SingleInstance::handOver(const QStringList& paths, int waitMs) const
{
    const QByteArray path = QFile::encodeName(socketPath());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that exactly fills the field is refused too, because the zeroed structure must keep a
    // NUL behind the copied bytes.
    if (path.size() >= qsizetype(sizeof address.sun_path)) {
        return Role::failed;
    }
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Role::failed;
    }
    QElapsedTimer clock;
    clock.start();
    Role role = Role::failed;
    // The running program may not listen yet: then the caller tries again.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
        && sendAll(fd, message(paths), clock, waitMs)) {
        pollfd ready{fd, POLLIN, 0};
        char answer = 0;
        // The answer is sent only after the whole message has been parsed, so this byte proves
        // that the paths arrived; a closed connection does not.
        if (::poll(&ready, 1, remainingMs(clock, waitMs)) > 0 && ::recv(fd, &answer, 1, 0) == 1 && answer == accepted) {
            role = Role::handedOver;
        }
    }
    ::close(fd);
    return role;
}

bool SingleInstance::listen()
{
    // A second call does not try again; it reports how the first one went.
    if (m_server) {
        return m_server->isListening();
    }
    m_server = new QLocalServer(this);
    // Set before listen, since the access option is applied when the socket is created.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // What is there is the socket of a crashed run: this process holds the lock.
    QLocalServer::removeServer(socketPath());
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::receive);
    return m_server->listen(socketPath());
}

void SingleInstance::receive()
{
    while (QLocalSocket* connection = m_server->nextPendingConnection()) {
        connection->setParent(this);
        if (!isSameUser(connection->socketDescriptor())) {
            connection->abort();
            connection->deleteLater();
            continue;
        }
        // The limit covers the whole exchange and is not restarted by arriving data. As a child of
        // the connection, the timer goes when the connection does.
        auto* timeout = new QTimer(connection);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, connection, &QLocalSocket::abort);
        timeout->start(connectionTimeoutMs);
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
            // A message may arrive in several pieces, so the bytes so far are kept on the
            // connection itself, and connections open at the same time do not mix.
            QByteArray buffer = connection->property("received").toByteArray() + connection->readAll();
            if (buffer.size() > maxMessageSize) {
                connection->abort();
                return;
            }
            connection->setProperty("received", buffer);
            const std::optional<QStringList> paths = parsed(buffer);
            if (!paths) {
                return;
            }
            connection->write(&accepted, 1);
            connection->flush();
            // Bytes still waiting are written before the connection closes. The answer goes out
            // ahead of the signal, so the other process need not wait for what the slots do.
            connection->disconnectFromServer();
            Q_EMIT pathsReceived(*paths);
        });
    }
}

} // namespace vorlane
