/*
 * Accepts connections on the loopback interface, gathers the bytes of each socket until the header
 * block is whole, notes the requested path and answers from a table. Tests fill the table with
 * set() and setSilent() and read requested() afterwards. It runs on the event loop of the thread
 * it lives in, so that loop has to run for an answer to go out.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace vorlane::test {

// A small HTTP server on the loopback interface for web tests. Answers GET
// requests from a table of paths; a path marked silent is read and never
// answered; any other path is a 404.
class LoopbackHttpServer final : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray type = "text/html; charset=utf-8";
        QByteArray body;
    };

    LoopbackHttpServer()
    {
        // Without a port the system picks a free one; url() reads it back, so servers of several
        // tests do not collide.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so take them until there is
            // none left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            }
        });
    }

    QUrl url(const QString& path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    void set(const QString& path, Answer answer) { m_answers.insert(path, std::move(answer)); }
    void setSilent(const QString& path) { m_silent.append(path); }
    const QStringList& requested() const { return m_requested; }

private:
    void answer(QTcpSocket* socket)
    {
        // A request may arrive in pieces; the buffer keeps what came so far until the blank line
        // is there.
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
        // The 4 is the length of the blank line's "\r\n\r\n"; bytes behind it stay for a next
        // request.
        buffer.remove(0, end + 4);
        // "GET /a HTTP/1.1" splits into three words and the second is the path, including a query.
        // A shorter line gives an empty path.
        const QString path = line.size() >= 2 ? QString::fromUtf8(line[1]) : QString();
        // Noted before the silent check, so a test can see that a silent path was asked for.
        m_requested.append(path);
        if (m_silent.contains(path)) {
            return;
        }
        const Answer found = m_answers.value(path, Answer{404, "text/html", "<h1>fehlt</h1>"});
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(found.status) + " Status\r\nContent-Type: " + found.type
            + "\r\nContent-Length: " + QByteArray::number(found.body.size())
            + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + found.body;
        socket->write(reply);
        // Closes once the written reply has been sent, matching the "Connection: close" header.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QStringList m_silent;
    QStringList m_requested;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace vorlane::test
